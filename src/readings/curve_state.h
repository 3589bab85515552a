#pragma once
// The state of one load-curve window, apart from its controls: the curve header,
// the values that scale and stamp the samples, the daylight-saving change times,
// the sample-time list, the contents of the information boxes and pickers, the
// sample list with its sort order, and the cached IMEI lookup answer. The window
// shows what this holds; the answer decoder presenta_Datos lives here, so every
// rule of the curve windows is tested without a window.
#include "readings/curve_decoder.h"
#include "readings/curve_times.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace quelvo::readings {

// The two curve windows: the ordinary one (four magnitudes) and the 3x1 one
// (one curve per line).
enum class TipoCurva { Ordinaria, TresPorUno };

// Banks of the curves: 9000 registers each from 16390 (0x4006) on; the bank is
// the magnitude 0..3 (ordinary) or the line 0..2 (3x1).
inline constexpr int kPrimerRegistroMuestras = 0x4006;
inline constexpr int kMuestrasPorBanco = 9000;
inline constexpr int kMagnitudesCurva = 4;
inline constexpr int kLineasCurva = 3;
constexpr int PrimerRegistroBanco(int banco)
{
    return kPrimerRegistroMuestras + kMuestrasPorBanco * banco;
}
constexpr int UltimoRegistroBanco(int banco)
{
    return PrimerRegistroBanco(banco) + kMuestrasPorBanco - 1;
}

// Columns of the sample list.
enum ColumnaMuestras : int {
    kColumnaBruto = 0,  // raw sample word (hidden)
    kColumnaClave = 1,  // yymmddhhnn (hidden sort key)
    kColumnaFecha = 2,  // dd/mm/yy hh:nn
    kColumnaValor = 3,  // scaled value
    kColumnaMarca = 4,  // missing-sample mark
};

// One row of the sample list.
struct FilaMuestra {
    QString bruto;
    QString clave;
    QString fecha;
    QString valor;
    QString marca;
    HoraCurva hora;    // the sample time (its year whole: a key holds two digits)
    int posicion = 0;  // order of arrival in its read (the bank order): breaks ties
    const QString& Columna(int c) const;
};

// The status line after a sample run that stopped (cancelled or failed): text
// L610, then the samples read and the samples asked for, "L610 50 / 96".
QString TextoLecturaDetenida(int leidas, int pedidas);

// Option buttons of the periods: OpPeriodo(3) 5 min., (0) 15, (1) 30, (2) 60.
int IndiceOpcionPeriodo(int periodo);  // -1 for another period

struct DecisionDecodificador {
    bool acepta = false;
    QString mensaje;  // a box the window shows before the refusal, empty when none
};

class EstadoCurva {
public:
    explicit EstadoCurva(TipoCurva tipo = TipoCurva::Ordinaria);

    TipoCurva tipo() const { return tipo_; }
    bool tresPorUno() const { return tipo_ == TipoCurva::TresPorUno; }

    // ---- Run flags -----------------------------------------------------------------
    bool PeticionEnCurso = false;
    bool CancelarEnvio = false;

    // ---- Header and scaling ----------------------------------------------------------
    int PeriodoCurva = 0;
    int CapacidadCurva = 0;
    int MuestrasRegistradas = 0;
    qint64 IndiceMuestra = 0;
    double DivisorCurva = 100;
    QString FormatoValor = QStringLiteral("0.00");
    qint64 RelacionCurva = 1;
    qint64 RelacionAplicada = 1;
    int AnoBaseCambios = 0;
    FechasCambio fechasCambio;
    bool QuitarMascara = false;
    bool MuestraAusente = false;
    std::optional<HoraCurva> ultima;  // newest sample's time (Txt(0)) after a valid header

    // ---- What the information boxes and pickers show ---------------------------------
    std::array<QString, 5> Txt;   // 0 newest sample, 1 recorded of capacity, 2 period, 3 oldest, 4 summary
    int opcionPeriodo = -1;       // OpPeriodo marked, -1 none
    QStringList LstCambiosFecha;
    TiemposMuestras LstFechasRegistros;
    HoraCurva inicio;             // DTPickerFechaHora(1)
    HoraCurva fin;                // DTPickerFechaHora(0)
    std::optional<HoraCurva> maximo;  // latest date both pickers allow
    QString consejoPickers;       // tool tip of both pickers

    // ---- The sample list --------------------------------------------------------------
    std::vector<FilaMuestra> lista;
    std::array<QString, 5> titulos;  // column titles
    int columnaOrden = kColumnaClave;
    bool descendente = true;

    // ---- Operations ---------------------------------------------------------------------
    // The information boxes cleared: no period marked, Txt(0..2) "-", Txt(3..4) "?".
    void ResetInfoCurva();
    // The list emptied and the values of the next read set: the divisor of the
    // model, the ratio, the value column's title from the chosen curve (ordinary:
    // magnitude 0..3) or line (3x1: the line entry's text). Sorted newest first.
    void PrepararLista(int modelo, int magnitud, const QString& entradaLinea = QString());
    // FechasCambio from LstCambiosFecha.
    void ResetearRegistroFechasDeCambio();
    // Rebuilds LstFechasRegistros from the header; sets Txt(3), the pickers' tool
    // tip and the summary.
    void CurvaCargasCalculoDeRegistros(int pasosMaximos = kPasosRecorrido);
    // Summary of Txt(2), Txt(1), Txt(3), Txt(0), each followed by CR LF.
    QString Resumen() const;

    // The decoder: one answer of a run with its tag. `ahora` is the present time
    // (the pickers take it after a refused header); `modelo` the selected model.
    DecisionDecodificador presenta_Datos(int etiqueta, const QByteArray& datos, int modelo, HoraCurva ahora);
    // Called with the ratio read (tag 3) to keep it in the record.
    std::function<void(qint64)> guardarRelacion;
    // The 1000 ms wait of tag 98.
    std::function<void(int)> pausa;

    // ---- Sorting -------------------------------------------------------------------------
    // Sorts by a column's text, ties by arrival order in the same direction;
    // column 2 sorts by the key of column 1, which compares the whole sample times
    // (a time before 2000 stays before 2000).
    void Ordenar(int columna, bool descendente);
    // Newest first (after a read).
    void OrdenarNuevasPrimero();
    // Oldest first (OrdenarPorFecha, before a tariff export).
    void OrdenarPorFecha();
    // A header click: column 2 flips the time order; another column sorts
    // descending on its first click and ascending on the next.
    void ClicColumna(int columna);

    // ---- What the list gives to others -----------------------------------------------------
    // Rows in ascending time, ties in bank order, for the store.
    std::vector<const FilaMuestra*> FilasAscendentes() const;

private:
    void cabecera(const CabeceraCurva& c, bool fechas, HoraCurva ahora);
    bool muestras(const QByteArray& datos, bool porLista);

    TipoCurva tipo_;
    int siguientePosicion_ = 0;
};

}  // namespace quelvo::readings
