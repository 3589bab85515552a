#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a real frame, answer, request, command line or file of the system
(the delivered settings and language files, frames of the meter's registers as
the simulated meter answers them, the documented examples), laid out as its
target reads its input (fuzz/support/fuzz_input.h: numbers of a range in as
many big-endian bytes as the range needs, flags as one byte, strings after
their length or up to a NUL byte). Run it again when a target's layout changes
or a delivered file it reads (data/) changes; files it does not write are left
alone, so regression cases stay. It needs Python 3 alone (no package beyond the
standard library).

    python3 fuzz/seeds.py
"""
import datetime
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def rtu(*b):
    data = bytes(b)
    return data + crc16(data)


class Enc:
    """The writer's side of FuzzInput."""

    def __init__(self):
        self.b = bytearray()

    def byte(self, v):
        self.b.append(v & 0xFF)
        return self

    def flag(self, v):
        return self.byte(1 if v else 0)

    def u16(self, v):
        self.b += struct.pack(">H", v & 0xFFFF)
        return self

    def u32(self, v):
        self.b += struct.pack(">I", v & 0xFFFFFFFF)
        return self

    def entre(self, lo, hi, v):
        rango = hi - lo
        n = 0
        while rango > 0:
            n += 1
            rango >>= 8
        x = v - lo
        self.b += x.to_bytes(n, "big") if n else b""
        return self

    def real(self, d):
        self.b += struct.pack(">d", d)
        return self

    def raw(self, data):
        self.b += data if isinstance(data, (bytes, bytearray)) else data.encode("utf-8")
        return self

    def trozo(self, maximo, data):
        data = data if isinstance(data, (bytes, bytearray)) else data.encode("utf-8")
        return self.entre(0, maximo, len(data)).raw(data)

    def hasta(self, data, sep=b"\0"):
        return self.raw(data).raw(sep)

    def bytes(self):
        return bytes(self.b)


def leer(ruta):
    with open(os.path.join(ROOT, ruta), "rb") as f:
        return f.read()


def escribir(objetivo, nombre, datos):
    carpeta = os.path.join(CORPUS, objetivo)
    os.makedirs(carpeta, exist_ok=True)
    with open(os.path.join(carpeta, nombre), "wb") as f:
        f.write(datos)


# Registers of a three-phase meter as the simulated meter holds them.
TENSIONES = [2301, 2298, 2310, 3985, 3990, 3979, 1250, 1310, 990]
POTENCIAS = [2870, 3010, -150 & 0xFFFF, 5730, 120, -80 & 0xFFFF, 60, 100,
             2880, 3020, 2290, 8190, 998, 1003, 950, 1000, 5001, 12000, 24000, 36000]


def palabras(valores):
    return b"".join(struct.pack(">H", v) for v in valores)


def rtu_answer():
    def pedido(eq, regs, inicio):
        return Enc().entre(1, 247, eq).byte(0).entre(0, 125, regs).u16(inicio)

    escribir("rtu_answer", "model_code", pedido(1, 1, 537).flag(0).raw(rtu(1, 4, 2, 0x1C, 0x93)).bytes())
    escribir("rtu_answer", "voltages", pedido(5, 9, 70).flag(0).raw(
        rtu(5, 4, 18, *palabras(TENSIONES))).bytes())
    escribir("rtu_answer", "busy", pedido(1, 1, 537).flag(0).raw(rtu(1, 0x84, 6)).bytes())
    escribir("rtu_answer", "wrong_count", pedido(1, 2, 536).flag(0).raw(rtu(1, 4, 2, 0x26, 0x01)).bytes())
    escribir("rtu_answer", "bad_crc", pedido(1, 1, 537).flag(0).raw(bytes([1, 4, 2, 0x1C, 0x93, 0, 0])).bytes())
    escribir("rtu_answer", "trailing", pedido(1, 1, 537).flag(0).raw(rtu(1, 4, 2, 0x1C, 0x93) + b"\x00\x01").bytes())
    escribir("rtu_answer", "write_echo", Enc().entre(1, 247, 1).byte(1).u16(513).trozo(24, b"\x5A\x3C").flag(0)
             .raw(rtu(1, 0x10, 0x02, 0x01, 0x00, 0x01)).bytes())
    escribir("rtu_answer", "built_read", pedido(1, 3, 0x4000).flag(1).byte(1).raw(bytes(range(6))).flag(0).bytes())
    escribir("rtu_answer", "built_exception", pedido(1, 1, 537).flag(1).byte(0).byte(2).flag(1).entre(0, 4, 2)
             .byte(0x40).bytes())
    escribir("rtu_answer", "other_function", Enc().entre(1, 247, 7).byte(2).entre(1, 126, 3).trozo(8, b"\x00\x10\x00\x02")
             .flag(0).raw(rtu(7, 3, 4, 0, 1, 0, 2)).bytes())


def tcp_answer():
    def pedido(id_, eq, regs, inicio):
        return Enc().u16(id_ - 1).entre(1, 247, eq).byte(0).entre(0, 125, regs).u16(inicio)

    escribir("tcp_answer", "model_code", pedido(1, 1, 1, 537).flag(0)
             .raw(bytes([0, 1, 0, 0, 0, 5, 1, 4, 2, 0x1C, 0x93])).bytes())
    escribir("tcp_answer", "late_answer_first", pedido(2, 1, 1, 537).flag(0)
             .raw(bytes([0, 1, 0, 0, 0, 5, 1, 4, 2, 0x1C, 0x93, 0, 2, 0, 0, 0, 5, 1, 4, 2, 0x20, 0xC1])).bytes())
    escribir("tcp_answer", "exception", pedido(3, 9, 1, 537).flag(0).raw(bytes([0, 3, 0, 0, 0, 3, 9, 0x84, 2])).bytes())
    escribir("tcp_answer", "other_unit", pedido(3, 9, 1, 537).flag(0).raw(bytes([0, 3, 0, 0, 0, 5, 8, 4, 2, 0, 1])).bytes())
    escribir("tcp_answer", "write_echo", Enc().u16(4).entre(1, 247, 1).byte(1).u16(513).trozo(24, b"\x5A\x3C").flag(0)
             .raw(bytes([0, 5, 0, 0, 0, 6, 1, 0x10, 2, 1, 0, 1])).bytes())
    escribir("tcp_answer", "built_with_foreign", pedido(1, 1, 9, 70).flag(1).entre(0, 3, 2)
             .flag(1).byte(3).entre(2, 254, 5).raw(b"\x01\x04\x02\x00\x07")
             .flag(0).byte(0).byte(1).entre(2, 254, 3).raw(b"\x01\x83\x02")
             .flag(0).raw(palabras(TENSIONES)).flag(0).bytes())
    escribir("tcp_answer", "bad_length", pedido(1, 1, 1, 537).flag(0).raw(bytes([0, 1, 0, 0, 1, 0, 1, 4])).bytes())


def exchange():
    def lectura(tcp, eq, inicio, regs, intentos):
        return (Enc().flag(tcp).byte(0).entre(1, 247, eq).flag(1).u16(inicio).entre(0, 125, regs).u16(0)
                .entre(1, 4, intentos))

    def intento(e, modo, datos, trozos):
        e.byte(modo).trozo(270, datos)
        for t in trozos:
            e.entre(1, 16, t)
        return e

    e = lectura(False, 1, 537, 1, 2)
    intento(e, 0, rtu(1, 0x84, 6), [5])
    intento(e, 0, rtu(1, 4, 2, 0x1C, 0x93), [2, 3, 2])
    escribir("exchange", "rtu_busy_then_answer", e.bytes())
    e = lectura(False, 5, 70, 9, 1)
    intento(e, 2, bytes([18]) + palabras(TENSIONES), [1] * 23)
    escribir("exchange", "rtu_byte_by_byte", e.bytes())
    e = lectura(True, 1, 537, 1, 3)
    intento(e, 0, bytes([0, 0x10, 0, 0, 0, 5, 1, 4, 2, 0, 1]), [11])
    intento(e, 1, bytes([0, 5, 2, 0x1C, 0x93]), [7, 6])
    intento(e, 0, b"", [])
    escribir("exchange", "tcp_foreign_then_own", e.bytes())
    e = Enc().flag(False).byte(0).entre(1, 247, 1).flag(0).u16(513).trozo(16, b"\x5A\x3C").u16(0).entre(1, 4, 1)
    intento(e, 0, rtu(1, 0x10, 0x02, 0x01, 0x00, 0x01), [4, 4])
    escribir("exchange", "rtu_write_echo", e.bytes())
    e = Enc().flag(False).byte(0xFF).entre(-300, 300, 256).entre(-10, 300, 4).u16(537).entre(0, 125, 1).u16(0).entre(1, 4, 1)
    escribir("exchange", "address_256", e.bytes())
    e = lectura(False, 1, 537, 1, 2)
    intento(e, 0, rtu(1, 4, 2, 0x1C), [4])
    intento(e, 0, b"\x07\x07\x07", [3])
    escribir("exchange", "cut_then_garbage", e.bytes())


def modbus_codec():
    def caso(b, divisor, relacion, patron, valor, fecha):
        e = Enc().trozo(6, b).flag(0).entre(-2, 10000, divisor).flag(0).entre(0, 5000, relacion).trozo(12, patron)
        e.real(valor).entre(-1, 70, 8).trozo(80, "1011").trozo(10, fecha).u16(3).entre(-2, 70, 5).u32(0).u32(0x20)
        return e.u16(513).trozo(300, b"\x5A\x3C").bytes()

    escribir("modbus_codec", "voltage", caso(palabras([2301]), 10, 1, "0.0", 230.15, "15/03"))
    escribir("modbus_codec", "power_factor_cap", caso(palabras([64537]), 1000, 1, "0.00", -2.675, "01/10"))
    escribir("modbus_codec", "signed_power", caso(palabras([0xFF6A, 0x1234]), 100, 40, "0.00", 0.125, "31/12"))
    escribir("modbus_codec", "float", caso(struct.pack(">f", 49.98), 0, 0, "00", 1e300, "xx/yy"))
    escribir("modbus_codec", "short", caso(b"\x01", 100, 1, ".000", float("nan"), ""))


def numbers():
    for nombre, decimales, valor, texto in [
        ("plain", 2, 2.675, "  12.5abc"), ("negative", 2, -0.125, "-3.5"), ("big", 0, 1e17, "99999999999999.999"),
        ("round_even", 0, 2.5, "2147483647.5"), ("infinity", 3, float("inf"), "+.75"), ("empty", -1, 0.0, "")]:
        escribir("numbers", nombre, Enc().entre(-3, 40, decimales).real(valor).raw(texto).bytes())


def display_codes():
    for nombre, byte, texto in [("energy", 2, "2100 Energía activa"), ("none", 46, "****"), ("last", 214, "0104"),
                                ("high", 255, "0210"), ("negative", -1, "02")]:
        escribir("display_codes", nombre, Enc().u32(byte).raw(texto).bytes())


def ini_file():
    for nombre, seccion, clave, valor, fichero in [
        ("program_settings", "COMUNICACIONES", "TIMEOUT", "3000", leer("data/quelvo.INI")),
        ("relay_settings", "CONFIG", "PUERTO", "7", leer("data/quelvorele.INI")),
        ("language_file", "G", "L065", "Texto nuevo", leer("data/LANG/IDIOMA01.TXT")[:3000]),
        ("new_section", "PUERTOS", "COM3", "/dev/ttyS2", leer("data/quelvorele.INI")),
        ("utf8_bom", "A", "clave", "ñandú", b"\xEF\xBB\xBF[A]\r\nclave=viejo\r\n[B]\r\nx=1"),
        ("cp1252", "a", "K", "€uro", b"[A]\r\nk=\xE9t\xE9\r\n\r\n[b]\nK=2\rL=3"),
        ("duplicate_sections", "S", "k", "\"quoted", b"[S]\n[T]\nk=1\n[s]\nk=2\n"),
    ]:
        escribir("ini_file", nombre, Enc().hasta(seccion).hasta(clave).hasta(valor).raw(fichero).bytes())


TABLAS = (b"[T0]\r\nC0=00:00 - T3\r\nC1=08:00 - T1\r\nC2=-\r\n[T1]\r\nC0=00:00 - T2\r\nC1=22:30 - T4\r\n"
          b"[T2]\r\nC0=06:00 - T1\r\nC1=24:30 - T1\r\n[F]\r\nN=9\r\n; festivos\r\nF000=06/01/30\r\nF001=31/04/30\r\n"
          b"F002=06/01/**\r\nF003=25/12/**\r\nF004=01/05/29\r\nF005=29/02/**\r\n")


def day_tables():
    escribir("day_tables", "tables_file", Enc().hasta("07:30").hasta("2").hasta("25/12/**").raw(TABLAS).bytes())
    escribir("day_tables", "refused_entries", Enc().hasta("24:01").hasta("5").hasta("29/02/23")
             .raw(b"[T0]\r\nC0=06:00 - T1\r\nC1=24:30 - T1\r\n[F]\r\nN=2\r\nF000=31/04/30\r\nF001=01/05/30\r\n").bytes())
    lleno = b"[T4]\r\n" + b"".join(b"C%d=%02d:00 - T%d\r\n" % (i, 23 - i, 1 + i % 4) for i in range(8))
    escribir("day_tables", "full_table", Enc().hasta(" 00:00 ").hasta(" 4 ").hasta("01/01/14").raw(lleno).bytes())


def two_tables():
    escribir("two_tables", "saved_file", b"[TABLA0]\r\nR0=00:00 - T3\r\nR1=08:00 - T1\r\nR2=22:00 - T2\r\n"
             + b"".join(b"R%d=-\r\n" % j for j in range(3, 8)) + b"[TABLA1]\r\nR0=24:00 - T4\r\n"
             + b"".join(b"R%d=-\r\n" % j for j in range(1, 8)))
    escribir("two_tables", "refused_entries", b"[TABLA0]\r\nR0=99:99 - T7\r\nR1=08:00 - T1\r\nR2=-\r\nR3=08:00 - T3\r\n"
             b"R4=0800 T1\r\nR5=24:01 - T1\r\n[TABLA1]\r\nR0= 06:15 - T4 \r\nR1=6:15  - T4\r\nR7=23:00 - T0\r\n")
    escribir("two_tables", "windows_1252", b"[TABLA0]\r\nNota=tarifa de invierno: a\xf1o\r\nR0=07:00 - T2\r\n"
             b"R1=07:00 - T\xf1\r\n[tabla1]\nr0=10:00 - T1\n")
    escribir("two_tables", "one_table_empty", b"[TABLA0]\r\n" + b"".join(b"R%d=%02d:30 - T%d\r\n" % (j, 23 - j, 1 + j % 4) for j in range(8)))


def dst_dates():
    filas = b"".join(b"R%02d=%02d/03/%d  02:00   -   %02d/10/%d  03:00\r\n" % (i, 25 + i % 7, 2025 + i, 25 + (i + 3) % 7, 2025 + i)
                     for i in range(25))
    escribir("dst_dates", "table_file", Enc().hasta(" 30/03/2025 02:00  -  26/10/2025 03:00").entre(0, 3, 1)
             .hasta("05/04/2026  02:00   -   01/11/2026  03:00").entre(1990, 2060, 2025)
             .raw(b"[CAMBIOS_F]\r\n" + filas).bytes())
    escribir("dst_dates", "refused_rows", Enc().hasta("30/03/2025 02:00 - 26/10/2025 03:00").entre(0, 3, 0)
             .entre(1990, 2060, 2049)
             .raw(b"[CAMBIOS_F]\r\nR00=30/03/2025 02:00 - 26/10/2025 03:00\r\nR01=-\r\n"
                  b"R02=31/03/2027  00:00   -   31/10/2027  03:00\r\n").bytes())


def display_pages():
    # Model indexes: 1 single-phase, 2 three-phase, 4 and 5 the 3x1 meters.
    for nombre, modelo, idioma, paginas in [("single_phase", 1, "01", bytes([0, 1, 36, 4]) + b"\xff" * 10),
                                              ("three_phase", 2, "00", bytes([0, 2, 1]) + b"\xff" * 27),
                                              ("three_by_one", 4, "03", bytes(range(0, 60, 2))),
                                              ("three_by_one_b", 5, "05", bytes([200, 214, 215, 255]))]:
        programa = b"[DISPLAY]\r\n" + b"".join(b"D%d=%s\r\n" % (k, c) for k, c in
                                                enumerate([b"0210", b"2100", b" 2200 ", b"005B", b"9999", b"21,0"]))
        escribir("display_pages", nombre, Enc().entre(0, 8, modelo).hasta(leer("data/LANG/DISPLAY%s.TXT" % idioma))
                 .trozo(64, paginas).raw(programa).bytes())
    # A hand-edited catalogue listing a code twice (0210 also at R01): a meter answer
    # that fills the single-phase page limit with that code before its last page, and
    # a program file whose copy must load back as the same pages.
    catalogo = (b"[DISPLAY00]\r\nR00=0210 - Date\r\nR01=0210 - Date again\r\nR02=005B - Voltage\r\n"
                b"R03=2100 - Imported active energy\r\n")
    escribir("display_pages", "repeated_code", Enc().entre(0, 8, 1).hasta(catalogo)
             .trozo(64, bytes(13) + bytes([36])).raw(b"[DISPLAY]\r\nD0=0210\r\nD1=2100\r\n").bytes())


def meter_pages_answers():
    fecha = bytes([24, 3, 9, 8, 5, 7])
    vacia = bytes([255, 0, 0, 0, 0, 0])
    historial = (struct.pack(">i", 2500) + fecha + struct.pack(">i", -5) + bytes([25, 12, 31, 23, 59, 59])
                 + (struct.pack(">i", 0) + vacia) * 3)
    for nombre, tag, divisor, relacion, datos in [
            ("voltage_record", 0, 100, 1, struct.pack(">H", 2301) + fecha),
            ("current_917", 12, 1000, 5, struct.pack(">H", 1234) + fecha),
            ("ratio_zero", 31, 1000, 0, struct.pack(">H", 65535) + fecha),
            ("short_record", 2, 100, 1, struct.pack(">H", 2301) + fecha[:4]),
            ("balances", 40, 100, 1, struct.pack(">iii", 1500, -20, 123456789) + bytes(6)),
            ("history", 4, 100, 1, historial)]:
        escribir("meter_pages_answers", nombre, Enc().entre(-1, 40, tag).entre(1, 1000, divisor)
                 .entre(0, 65535, relacion).raw(datos).bytes())


def analyser():
    e = Enc().entre(-1, 9, 6)
    e.byte(2).flag(1).trozo(6, palabras([40]))
    e.byte(0).flag(1).trozo(22, palabras(TENSIONES))
    e.byte(1).flag(1).trozo(44, palabras(POTENCIAS))
    e.byte(0).flag(0).trozo(22, palabras(TENSIONES))
    e.byte(1).flag(0).trozo(44, palabras(POTENCIAS))
    escribir("analyser", "three_and_single_phase", e.bytes())
    escribir("analyser", "short_answers", Enc().entre(-1, 9, 2).byte(1).flag(1).trozo(44, palabras(POTENCIAS[:19]))
             .byte(0).flag(0).trozo(22, b"\x09").bytes())


def curve_answers():
    def cabecera(periodo, capacidad, registradas, a, m, d, h, n):
        return palabras([periodo, capacidad, registradas]) + bytes([a, m, d, h, n, 0])

    ahora = (24 * 366 + 10) * 24 * 60

    def mensaje(e, etiqueta, datos, indice=None):
        e.byte([1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 98, 0, 8, 15].index(etiqueta))
        e.flag(indice is not None)
        if indice is not None:
            e.entre(-2, 9100, indice)
        if etiqueta == 5:
            e.flag(1)
        return e.trozo(250, datos)

    e = Enc().flag(0).entre(0, 8, 3).entre(0, 100 * 366 * 24 * 60, ahora).entre(0, 3, 0)
    mensaje(e, 4, palabras([20417]))
    mensaje(e, 3, palabras([40]))
    mensaje(e, 7, palabras([24]))
    cambios = bytes([30, 3, 2, 0, 26, 10, 3, 0] * 5)
    mensaje(e, 10, cambios)
    mensaje(e, 5, cabecera(15, 9000, 200, 24, 10, 27, 3, 15))
    mensaje(e, 6, palabras([100, 0xFFFF, 250, 3, 0, 7, 9]), 150)
    mensaje(e, 1, cabecera(60, 100, 100, 24, 3, 31, 4, 0))
    mensaje(e, 2, palabras([1, 2, 3, 4]), 4)
    escribir("curve_answers", "ordinary_read", e.bytes())
    e = Enc().flag(1).entre(0, 8, 5).entre(0, 100 * 366 * 24 * 60, ahora).entre(0, 3, 1)
    mensaje(e, 4, palabras([0x2601, 8421]))
    mensaje(e, 1, cabecera(5, 9000, 9000, 24, 2, 29, 23, 55))
    mensaje(e, 2, palabras(list(range(60))), 8999)
    mensaje(e, 98, b"")
    mensaje(e, 1, cabecera(7, 0, 10, 24, 2, 30, 0, 0))
    mensaje(e, 6, b"\x01\x02\x03", 0)
    escribir("curve_answers", "three_by_one_read", e.bytes())
    # A meter whose clock restarted at 01/01/00: the newest sample at 00:15, the
    # older ones of 31/12/99, which come first in time and are not stored.
    e = Enc().flag(0).entre(0, 8, 2).entre(0, 100 * 366 * 24 * 60, ahora).entre(0, 3, 0)
    mensaje(e, 1, cabecera(15, 9000, 100, 0, 1, 1, 0, 15))
    mensaje(e, 2, palabras([5, 6, 7, 8]), 3)
    escribir("curve_answers", "samples_before_2000", e.bytes())


def curve_times():
    def caso(a, m, d, h, n, periodo, registradas, filas, inicio, fin):
        e = Enc().entre(0, 99, a).entre(1, 12, m).entre(1, 31, d).entre(0, 23, h).entre(0, 59, n)
        e.flag(1).byte([5, 15, 30, 60].index(periodo)).entre(-1, 9000, registradas).flag(1)
        e.entre(0, 2, len(filas))
        for fila in filas:
            e.flag(0).hasta(fila)
        e.entre(-100000, 1000000, inicio).entre(-100000, 1000000, fin)
        return e.u16(0xFFFF).flag(1).entre(0, 1000, 100).entre(0, 5000, 40).bytes()

    escribir("curve_times", "winter_change", caso(24, 10, 27, 5, 0, 15, 300, ["31/03/24 02:00 - 27/10/24 03:00",
                                                                            "26/03/23 02:00 - 29/10/23 03:00"], 60, 3000))
    escribir("curve_times", "summer_change", caso(25, 3, 30, 4, 0, 60, 9000, ["30/03/25 02:00 - 26/10/25 03:00"], 0, 0))
    escribir("curve_times", "no_changes", caso(0, 1, 1, 0, 0, 5, 1, [], -100000, 1000000))


def xml_service():
    def peticion(orden, id_="", desde="", hasta="", magnitud="", precios=""):
        return ("GET /XML.PHP?a0=0&a1=%s&a2=%s&a3=%s&a4=%s&a5=%s&a6=%s&a7=0 HTTP/1.1\r\nHost: 127.0.0.1:6060\r\n\r\n"
                % (orden, id_, desde, hasta, magnitud, precios)).encode()

    def resto(e):
        e.trozo(20, "2").entre(0, 3, 1).trozo(6, "1").trozo(20, "Contador").trozo(30, "O'Brien <&> \"x\"")
        e.entre(-1, 9, 3).trozo(16, "16/01/24 00:00").trozo(10, "0.03")
        return e.raw("0.15%2D0.15%2D0.2%2D5").bytes()

    e = Enc().hasta(peticion(1)).hasta(peticion(2)).hasta(peticion(3, "1", "202311", "202401", "0"))
    escribir("xml_service", "access_list_energies", resto(e))
    e = Enc().hasta(peticion(9, "1", "202311", "202401", "0", "0%2E1%2D0%2E2%2D0%2E3%2D0%2E4"))
    e.hasta(peticion(4, "1", "2401150000", "2401170000", "0")).hasta(peticion(8, "3", "2401150000", "2401170000", "0"))
    escribir("xml_service", "increments_curve_tariff", resto(e))
    e = Enc().hasta(b"GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7= HTTP/1.1\r\nSec-Fetch-Site: cross-site\r\n\r\n")
    e.hasta(peticion(0, "1", "202311", "202401", "0", "1%2D1%2D1")).hasta(peticion(10, "1", "2401150000", "2401170000", "1"))
    e.hasta(b"GET /XML.PHP?a0=&a1=<x>&a2=&a3=&a4=&a5=&a6=&a7= HTTP")
    escribir("xml_service", "refusals_and_exports", resto(e))


def update_answer():
    escribir("update_answer", "version", b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
             b"<html>***- ULTIMA VERSION: 3.10 (12/04/24)---*</html>")
    escribir("update_answer", "not_found", b"HTTP/1.1 404 Not Found\r\n\r\n***- ULTIMA VERSION: 3.10---*")
    escribir("update_answer", "short_version", b"HTTP/1.1 200 OK\r\n\r\n***- ULTIMA VERSION: 3.---*")


def command_line():
    for nombre, linea in [
        ("serial", "TEXT=Contador portal 3/DIR=12/PORT=3/MODEL=20417/SET=9600,N,8,1/CONEX=RS485/LANG=EN"),
        ("tcp", "TEXT=Nave 'B'/DIR=1/PORT=502/MODEL=0917/SET=9600,E,8,1/CONEX=TCPIP/IP=192.168.1.20/CLIENTE=ACME"),
        ("modem", "TEXT=Remoto/DIR=247/PORT=16/MODEL=8421/SET=9600,O,8,1/CONEX=MODEM/TEL=+34 600 000 000/EL1=NORTE"),
        ("gateway_refused", "TEXT=Pasarela/DIR=248/PORT=65536/MODEL=1234/SET=19200/CONEX=PASARELA/ IP=10.0.0.1"),
        ("no_items", "TEXT Contador sin barras DIR 12 PORT 3 MODEL 7315"),
    ]:
        escribir("command_line", nombre, linea.encode())


def relay_command_line():
    for nombre, linea in [
        ("serial", "CAPTION=Portal 3,EQUIPMENT=12,CONNECTION=SERIAL,PORT=3,DATA=L1:ON L2:OFF,PAUSE=5"),
        ("tcp", "caption=nave,equipment=999,connection=tcpip,ip=192.168.1.20,port=502,data=L3:OFF,visible=si,end=no"),
        ("gateway_refused", "EQUIPMENT=1000,CONNECTION=GATEWAY,IP=300.1.1.1,PORT=0,PAUSE=1001,DATA="),
        ("overflow", "EQUIPMENT=99999999999,CONNECTION=SERIAL,PORT=1e10,PAUSE=2147483648"),
    ]:
        escribir("relay_command_line", nombre, linea.encode())


def lookup_answer():
    for nombre, texto in [("found", b"OK;192.168.100.20;10001#"), ("refused", b"IMEI ERROR#"),
                          ("short", b"OK;1.2.3;4#"), ("blank_ip", b"OK;       ;502#"), ("three_fields", b"OK;1.2.3.4;5;6#"),
                          ("port_too_big", b"OK;10.20.30.40;65536#")]:
        escribir("lookup_answer", nombre, texto)


def modem_answer():
    for nombre, comando, recibido in [("dial_connect", b"ATDT5551\r\n", b"ATDT5551\r\r\nCONNECT 9600\r\n0\r"),
                                      ("echo_only", b"ATDT5551\r\n", b"ATDT5551\r"),
                                      ("refused", b"AT&F\r\n", b"AT&F\r\r\nERROR\r\n"),
                                      ("hang_up", b"ATH\r\n", b"ATH\r\r\nOK\r\n"),
                                      ("no_carrier", b"ATD600000000\r\n", b"\r\n3\r")]:
        escribir("modem_answer", nombre, Enc().trozo(40, comando).flag(0).raw(recibido).bytes())


def config_answers():
    def respuesta(e, decodificador, parametro, datos):
        return e.byte(decodificador).entre(-1, 13, parametro).trozo(64, datos)

    e = Enc()
    respuesta(e, 0, 0, bytes([24, 3, 31, 2, 30, 15]))
    respuesta(e, 1, 0, palabras([1, 3, 0, 0, 1, 2, 0, 5, 0x2601, 20417]))
    respuesta(e, 2, 0, palabras([0x2601, 8421]))
    respuesta(e, 3, 0, palabras([15, 9000, 200]) + bytes([24, 10, 27, 3, 15, 0]))
    respuesta(e, 4, 0, palabras([0, 2, 30, 10]))
    respuesta(e, 5, 0, palabras([30, 10, 1, 0, 1, 1, 2, 3]))
    respuesta(e, 6, 0, palabras([1, 40]))
    respuesta(e, 7, 0, palabras([1]))
    respuesta(e, 8, 0, bytes([0, 0x98, 0x96, 0x7F]))
    escribir("config_answers", "identity_settings_relays", e.bytes())
    e = Enc()
    respuesta(e, 9, 0, bytes([24, 1, 15, 10, 0, 0]))
    for n in range(5):
        respuesta(e, 10, n, palabras([2301 + n]) + bytes([24, 2, 29, 23, 59, 59]))
    respuesta(e, 11, 10, palabras([5000]) + bytes([23, 12, 31, 0, 0, 0]))
    respuesta(e, 12, 0, palabras([3]) + bytes([24, 6, 1, 12, 0, 0]))
    respuesta(e, 13, 0, bytes([3, 25]))
    escribir("config_answers", "events_and_seasons", e.bytes())
    e = Enc()
    respuesta(e, 14, 0, bytes([0, 0, 3, 8, 0, 1, 22, 30, 4, 0, 0, 0]))
    respuesta(e, 15, 0, bytes([0, 0, 3, 8, 0, 1, 22, 30, 4] + [0] * 15))
    respuesta(e, 16, 12, bytes([25, 255, 31, 24, 6, 30] + [0] * 44))
    respuesta(e, 17, 0, palabras([0, 24]))
    respuesta(e, 18, 5, bytes([30, 3, 2, 0, 26, 10, 3, 0] * 5)).entre(0, 99, 24)
    respuesta(e, 19, 3, palabras([0x8005]))
    respuesta(e, 20, 0, bytes([0, 0, 1, 0, 255, 255, 255, 255, 0, 0, 0, 0x20] + [0, 0, 0x13, 0x88, 24, 1, 2, 3, 4, 5] * 4
                               + [0] * 4 + [255] * 6))
    escribir("config_answers", "tables_dst_prepayment", e.bytes())


def energies():
    def bloque(e, mes, valores, corte=None):
        datos = b"".join(struct.pack(">I", v) for v in valores)
        return e.byte(3).entre(0, 12, mes).trozo(24, datos[:corte] if corte is not None else datos)

    e = Enc().entre(0, 40000, 8800).byte(0).trozo(24, palabras([8423, 0, 0])).byte(1).trozo(24, palabras([40]))
    for mes in range(13):
        bloque(e, mes, [123456 + mes, 60000, 30000, 20000, 13456])
    escribir("energies", "whole_read_with_ratio", e.bytes())
    e = Enc().entre(0, 40000, 366).byte(1).trozo(24, palabras([0]))
    bloque(e, 0, [0xFFFFFFFF, 1, 49, 50, 150])
    bloque(e, 1, [5, 5, 5, 5, 5], 13)
    e.byte(2).entre(0, 400, 214).trozo(24, b"\x00" * 20)
    escribir("energies", "short_block_and_other_tag", e.bytes())


def importacion():
    def texto(e, t):
        return e.byte(3).trozo(16, t)

    def entero(e, v):
        return e.byte(1).u32(v >> 32).u32(v & 0xFFFFFFFF)

    def pequeno(e, v):
        return e.byte(5).entre(0, 6, v)

    e = Enc().byte(0).entre(0, 4, 2)
    for ident, nombre in [(1, "Portal 3"), (2, "Meter A")]:
        pequeno(e, ident)
        texto(e, nombre)
        texto(e, "5")
        pequeno(e, 1)
        pequeno(e, 1)
        pequeno(e, 1)
        texto(e, "192.168.0.1")
        pequeno(e, 0)
        texto(e, "-")
        pequeno(e, 1)
        texto(e, "Cliente")
        texto(e, "Instalación")
        texto(e, "L1")
        texto(e, "L2")
        texto(e, "L3")
    e.entre(0, 4, 1)
    entero(e, 2401)
    pequeno(e, 1)
    for v in [0, 10000, 4000, 3000, 2000, 1000]:
        entero(e, v)
    e.entre(0, 4, 1)
    entero(e, 2401152345)
    pequeno(e, 1)
    pequeno(e, 0)
    entero(e, 250)
    escribir("import", "two_records_with_readings", e.bytes())
    e = Enc().byte(0).entre(0, 4, 1)
    e.byte(2).real(1.5).byte(4).trozo(8, b"\x00\xff").byte(0)
    for _ in range(12):
        e.byte(0)
    e.entre(0, 4, 0).entre(0, 4, 0)
    escribir("import", "odd_types", e.bytes())
    escribir("import", "not_a_database", Enc().byte(0xFF).raw(b"SQLite format 3\x00" + b"\xA5" * 200).bytes())


def factory_answers():
    # Answers of a factory read as the meter gives them: tag, then the data bytes.
    def respuestas(modelo, pares):
        e = Enc().entre(0, 8, modelo)
        for tag, datos in pares:
            e.entre(0, 600, tag).trozo(64, bytes(datos))
        return e.bytes()
    bloque = bytes([30, 3, 2, 0, 26, 10, 3, 0]) * 5
    escribir("factory_answers", "configuration", respuestas(2, [
        (1, struct.pack(">H", 8423)), (3, struct.pack(">H", 15)), (4, bytes([24, 3, 5, 14, 7, 9])),
        (14, bytes([24, 1, 2, 3, 4, 5])), (2, bytes([0x26, 0x01])), (200, struct.pack(">H", 0xFF00)),
        (201, struct.pack(">HH", 3, 1)), (526, struct.pack(">I", 9999999))]))
    escribir("factory_answers", "tables_and_holidays", respuestas(5, [
        (1, struct.pack(">H", 8421)), (5, bytes([8, 0, 1, 0, 0, 0, 22, 0, 2]) + bytes(15)),
        (6, bytes([0, 0, 4]) + bytes(21)), (15, bytes([7, 30, 3]) + bytes(21)),
        (101, bytes([6, 255, 1, 24]) + bytes(46)), (112, bytes([25, 24]) + bytes(48))]))
    escribir("factory_answers", "change_dates_and_pages", respuestas(7, [
        (1, struct.pack(">H", 4906)), (7, struct.pack(">H", 25)), (8, bloque), (9, bloque), (10, bloque),
        (11, bloque), (12, bloque), (13, bytes([3, 36, 1]) + b"\xff" * 11)]))
    escribir("factory_answers", "odd_answers", respuestas(1, [
        (4, bytes([255] * 6)), (4, bytes([24, 13, 5, 14, 7, 9])), (7, struct.pack(">H", 65535)), (8, bloque),
        (8, bloque[:39]), (98, b""), (99, b""), (1, struct.pack(">H", 953)), (201, struct.pack(">HH", 9, 9))]))


def factory_file():
    catalogo = "\n".join(["0210 - Date", "2100 - Import", "2102 - Import T1", "005B - Voltage", "005E - Current",
                          "2102 - Import T1 (again)"])
    tablas = (b"[TABLA0]\r\nR0=00:00 - T1\r\nR1=08:00 - T2\r\nR2=22:00 - T3\r\nR3=-\r\n"
              b"[TABLA1]\r\nR0=00:00 - T4\r\nR1=-\r\n")
    cambios = b"[CAMBIOS_F]\r\n" + b"".join(b"R%02d=30/03/%d 02:00 - 26/10/%d 03:00\r\n" % (i, 2025 + i, 2025 + i)
                                          for i in range(25))
    display = b"[DISPLAY]\r\nD0=2102\r\nD1=005B\r\nD2=0210\r\n"
    escribir("factory_file", "whole_file", Enc().flag(1).flag(1).flag(1).entre(0, 30, 30).hasta(catalogo)
             .raw(tablas + cambios + display).bytes())
    escribir("factory_file", "single_phase_pages", Enc().flag(0).flag(0).flag(1).entre(0, 30, 14).hasta(catalogo)
             .raw(display).bytes())
    escribir("factory_file", "hand_edited", Enc().flag(1).flag(1).flag(1).entre(0, 30, 30).hasta(catalogo)
             .raw(b"[tabla0]\r\nR0=  22:00 - T3  \r\nR1=8:00 - T2\r\nR9=09:00 - T1\r\n[CAMBIOS_F]\r\n"
                  b"R00=30/03/2026  02:00   -   26/10/2026  03:00\r\nR01=30/03/2027 02:00 - 26/10/2028 03:00\r\n"
                  b"R24= 31/03/2049 02:00 - 31/10/2049 03:00 \r\n[DISPLAY]\r\nD0=005e\r\nD1=9999\r\nD3=2102\r\n")
             .bytes())
    escribir("factory_file", "no_model", Enc().flag(1).flag(0).flag(1).entre(0, 30, 0).hasta(catalogo)
             .raw(tablas + display).bytes())
    # A hand-edited catalogue listing a code twice, and a program whose pages of that
    # code fill the page limit before the last two codes.
    codigos = [b"2102"] * 14 + [b"0210", b"005B"]
    llenas = b"[DISPLAY]\r\n" + b"".join(b"D%d=%s\r\n" % (r, c) for r, c in enumerate(codigos))
    escribir("factory_file", "repeated_code_at_page_limit", Enc().flag(0).flag(0).flag(1).entre(0, 30, 30)
             .hasta(catalogo).raw(llenas).bytes())


def factory_connection():
    def caso(nombre, modelos, valores, direccion, puerto, modelo, programar, curva, tipo):
        e = Enc().entre(0, 20, modelos)
        for v in valores:
            e.hasta(v)
        e.hasta(direccion).hasta(puerto).entre(0, 7, modelo).flag(programar).flag(curva).entre(0, 4, tipo)
        escribir("factory_connection", nombre, e.bytes())

    caso("first_start", 7, ["", "", "", "", ""], "2", "2", 0, False, False, 0)
    caso("delivered", 7, ["2", "0", "5", "1", "3"], "1", "3", 5, True, True, 0)
    caso("out_of_range", 7, ["-1", "3", "8", "248", "16"], "0", "17", 1, True, True, 0)
    caso("not_numbers", 7, ["x", "1.5", " 4 ", "12a", "1e1"], " 12 ", "+3", 2, True, False, 4)


def autoread_setup():
    def claves(e, ident, modelo, linea, texto):
        return (e.entre(0, 3, 0).u32((ident >> 32) & 0xFFFFFFFF).u32(ident & 0xFFFFFFFF)
                .entre(-1000, 1000, modelo).entre(-5, 105, linea).trozo(40, texto))

    e = Enc()
    claves(e, 12, 5, 3, "Eq0012Mo05En03")
    claves(e, 1234567890123456789, 3, 0, "Eq1234567890123456789Mo03En00")
    claves(e, (1 << 63) - 1, 5, 1, "Eq9223372036854775807Mo05En01")
    claves(e, (1 << 64) - 7, 1, 0, "Eq-007Mo01En00")
    claves(e, 10000, 2, 0, "Eq00012Mo02En00")
    escribir("autoread_setup", "node_keys", e.bytes())

    e = Enc()
    for texto in ["15/01/2027 10:00", "29/02/2028 23:59", "31/02/2027 10:00", "15/01/2027 24:00", "1/01/2027 10:00"]:
        e.entre(0, 3, 1).trozo(20, texto)
    escribir("autoread_setup", "activation_times", e.bytes())

    # A client of three meters, the middle one a 3x1 meter: root, A, B, B's lines, C.
    def arbol(nombre, registros, clics, curvas, acumulados, fecha, intentos, con_arbol):
        e = Enc().entre(0, 3, 2).entre(0, 12, len(registros))
        cuenta = 1
        for ident, modelo, descripcion in registros:
            e.u32(ident + 100).entre(0, 8, modelo).trozo(8, descripcion).trozo(4, "L1")
            cuenta += 4 if modelo == 5 else 1
        e.trozo(8, "Cliente").entre(0, 20, len(clics))
        for indice, marcado in clics:
            e.entre(0, cuenta - 1, indice).flag(marcado)
        for c in curvas + acumulados:
            e.flag(c)
        e.trozo(20, fecha).trozo(3, intentos).flag(con_arbol)
        escribir("autoread_setup", nombre, e.bytes())

    registros = [(12, 2, "A"), (13, 5, "B"), (14, 7, "C")]
    arbol("tree_armed", registros, [(0, True), (3, False), (4, False)], [1, 0, 0, 0], [1, 1, 0, 0, 0, 0],
          "15/01/2027 10:00", "3", True)
    arbol("tree_curves_of_3x1_only", registros, [(4, True)], [1, 0, 0, 0], [0] * 6, "15/01/2027 10:00", "1", True)
    arbol("tree_nothing_ticked", registros, [(0, True), (0, False)], [0] * 4, [0] * 6, "bad", "12", True)
    arbol("root_only", [], [(0, True)], [0] * 4, [1] * 6, "15/01/2027 10:00", "3", True)

    e = Enc().entre(0, 3, 3).entre(0, 30, 9)
    e.entre(0, 4, 0).flag(1)                                        # armed
    e.entre(0, 4, 1).entre(-3600, 3600, -60).flag(1).entre(-3600, 3600, 0)   # waiting
    e.entre(0, 4, 1).entre(-3600, 3600, 0).flag(1).entre(-3600, 3600, 0)     # the instant: the run starts
    e.entre(0, 4, 2)                                                # reading
    e.entre(0, 4, 4)                                                # stop asked
    e.entre(0, 4, 3)                                                # mode off
    e.entre(0, 4, 0).flag(0)                                        # a failed check does not arm
    e.entre(0, 4, 0).flag(1).entre(0, 4, 0).flag(1)                 # armed, then the stop click
    e.entre(0, 4, 1).entre(-3600, 3600, 0).flag(0)                  # the tick honours it
    escribir("autoread_setup", "switch", e.bytes())


def autoread_run():
    # Each request's answer: the sender's result (0 answered), then the data bytes.
    def bien(e, datos):
        return e.entre(0, 3, 0).trozo(60, datos)

    def peticion(e, codigo, relacion=None):
        bien(e.entre(0, 2, 0), palabras([codigo]))
        if relacion is not None:
            bien(e, palabras([relacion]))
        return e

    def energia(e, magnitud, linea, bloques):
        e.entre(0, 2, 1).entre(1, 5000, 40).entre(0, 5, magnitud).entre(0, 3, linea)
        for b in bloques:
            bien(e, b)
        return e

    def ultimo_domingo(anio, mes):
        dia = datetime.date(anio, mes, 31)
        return dia.day - (dia.weekday() + 1) % 7

    def cambios(e, primero=2020):
        # Register 767, then the table's five groups of five rows: the European
        # rule (last Sunday of March at 02:00, of October at 03:00).
        bien(e, palabras([primero - 2000]))
        for grupo in range(5):
            filas = b""
            for anio in range(primero + 5 * grupo, primero + 5 * grupo + 5):
                filas += bytes([ultimo_domingo(anio, 3), 3, 2, 0, ultimo_domingo(anio, 10), 10, 3, 0])
            bien(e, filas)

    def curva(e, magnitud, muestras):
        e.entre(0, 2, 2).entre(1, 5000, 1).entre(-1, 4, magnitud)
        bien(e, palabras([15, 9000, muestras]) + bytes([27, 1, 15, 9, 45, 0]))
        cambios(e)
        for inicio in range(0, muestras, 25):
            bien(e, palabras(range(inicio, min(inicio + 25, muestras))))
        return e

    bloque = b"".join(struct.pack(">I", v) for v in [123456, 60000, 30000, 20000, 13456])
    e = Enc().entre(0, 6, 1)
    peticion(e, 8423)
    energia(e, 0, 0, [bloque, bloque])
    curva(e, 1, 30)
    escribir("autoread_run", "three_phase_meter", e.bytes())
    e = Enc().entre(0, 6, 5)
    peticion(e, 917, 40)
    energia(e, 2, 0, [bloque, bloque[:13]])
    curva(e, 0, 60)
    escribir("autoread_run", "transformer_meter_short_block", e.bytes())
    e = Enc().entre(0, 6, 4)
    peticion(e, 8421)
    energia(e, 1, 2, [bloque, bloque])
    e.entre(0, 2, 2).entre(1, 5000, 1).entre(-1, 4, 3)
    bien(e, palabras([15, 9000, 40]) + bytes([27, 1, 15, 9, 45, 0]))
    cambios(e)
    bien(e, palabras(range(25)))
    e.entre(0, 3, 2)  # the second block goes unanswered
    escribir("autoread_run", "three_by_one_meter_curve_cut", e.bytes())
    e = Enc().entre(0, 6, 1)
    peticion(e, 8423)
    e.entre(0, 2, 2).entre(1, 5000, 1).entre(-1, 4, 2)
    bien(e, palabras([60, 9000, 0]) + bytes(6))  # a curve just cleared: no sample
    curva(e, 0, 30)
    e.entre(0, 2, 2).entre(1, 5000, 1).entre(-1, 4, 1)
    bien(e, palabras([15, 9000, 30]) + bytes([27, 1, 15, 9, 45, 0]))
    cambios(e, 2000)  # no row for 2026 or 2027
    escribir("autoread_run", "empty_curve_and_no_change_dates", e.bytes())
    e = Enc().entre(0, 6, 0)
    peticion(e, 20417)            # another model's code
    e.entre(0, 2, 0).entre(0, 3, 3)  # the port does not open
    e.entre(0, 2, 2).entre(1, 5000, 1).entre(-1, 4, 4)
    escribir("autoread_run", "wrong_model_and_failures", e.bytes())


def respuestas_ventana(modelos, etiquetas, modelo, pares):
    """A window's model index, then its answers: the choice among its `etiquetas`
    tags (or, past them, any tag), the step within the tag's range or the tag
    itself, the data bytes (fuzz/support/window_answers.h)."""
    e = Enc().entre(0, modelos, modelo)
    for elegida, desplazamiento, datos in pares:
        e.entre(0, etiquetas + 1, elegida)
        if elegida < etiquetas:
            e.entre(0, 11, desplazamiento)
        else:
            e.entre(-2, 3000, desplazamiento)
        e.trozo(64, bytes(datos))
    return e.bytes()


def config_window_answers():
    def respuestas(modelo, pares):
        return respuestas_ventana(8, 26, modelo, pares)

    cambios = bytes([30, 3, 2, 0, 26, 10, 3, 0] * 5)
    escribir("config_window_answers", "three_phase_read", respuestas(2, [
        (0, 0, [24, 3, 31, 2, 30, 15]), (1, 0, palabras([1, 3, 0, 0, 1, 2, 0, 5, 0x2601, 8423])),
        (13, 0, palabras([0x2601, 8423])), (6, 0, palabras([15, 9000, 200]) + bytes([24, 10, 27, 3, 15, 0])),
        (9, 0, palabras([0, 2, 30, 10])), (12, 0, palabras([1, 40])), (10, 0, palabras([0, 24])),
        (11, 0, cambios), (11, 4, cambios), (17, 0, [24, 1, 15, 10, 0, 0]),
        (18, 0, palabras([5000]) + bytes([23, 12, 31, 0, 0, 0])), (20, 0, palabras([3]) + bytes([24, 6, 1, 12, 0, 0])),
        (24, 0, bytes([0, 0x98, 0x96, 0x7F])), (25, 0, palabras([1]))]))
    escribir("config_window_answers", "tables_holidays_seasons", respuestas(1, [
        (16, 0, [0, 0, 3, 8, 0, 1, 22, 30, 4] + [0] * 15), (16, 7, [6, 0, 1] + [0] * 21),
        (15, 0, [6, 255, 1, 24] + [0] * 46), (15, 11, [25, 24] + [0] * 48),
        (2, 0, [3, 25]), (3, 0, [10, 1]), (4, 0, [0, 0, 3, 8, 0, 1, 22, 30, 4, 0, 0, 0]),
        (5, 0, [0, 0, 1]), (7, 0, [24, 1, 15, 10, 0, 0]), (8, 0, palabras([2301]) + bytes([24, 2, 29, 23, 59, 59])),
        (8, 4, palabras([2305]) + bytes([24, 2, 29, 23, 59, 59]))]))
    escribir("config_window_answers", "three_by_one_prepayment", respuestas(5, [
        (14, 0, palabras([30, 10, 1, 0, 1, 1, 2, 3])), (21, 0, bytes([0, 0, 1, 0, 255, 255, 255, 255, 0, 0, 0, 0x20])),
        (23, 0, [0, 0, 0x13, 0x88, 24, 1, 2, 3, 4, 5] * 4), (23, 2, [0] * 4 + [255] * 6),
        (26, 2810, [0, 1]), (27, 98, []), (26, 99, []), (27, 2999, [1, 2, 3])]))


def factory_window_answers():
    def respuestas(modelo, pares):
        return respuestas_ventana(7, 15, modelo, pares)

    bloque = bytes([30, 3, 2, 0, 26, 10, 3, 0]) * 5
    escribir("factory_window_answers", "configuration", respuestas(2, [
        (0, 0, struct.pack(">H", 8423)), (2, 0, struct.pack(">H", 15)), (3, 0, [24, 3, 5, 14, 7, 9]),
        (9, 0, [24, 1, 2, 3, 4, 5]), (1, 0, [0x26, 0x01]), (12, 0, struct.pack(">H", 0xFF00)),
        (13, 0, struct.pack(">HH", 3, 1)), (14, 0, struct.pack(">I", 9999999))]))
    escribir("factory_window_answers", "tables_and_holidays", respuestas(5, [
        (0, 0, struct.pack(">H", 8421)), (4, 0, bytes([8, 0, 1, 0, 0, 0, 22, 0, 2]) + bytes(15)),
        (5, 0, bytes([0, 0, 4]) + bytes(21)), (10, 0, bytes([7, 30, 3]) + bytes(21)),
        (11, 0, bytes([6, 255, 1, 24]) + bytes(46)), (11, 11, bytes([25, 24]) + bytes(48))]))
    escribir("factory_window_answers", "change_dates_and_pages", respuestas(7, [
        (0, 0, struct.pack(">H", 4906)), (6, 0, struct.pack(">H", 25)), (7, 0, bloque), (7, 1, bloque),
        (7, 2, bloque), (7, 3, bloque), (7, 4, bloque), (8, 0, bytes([3, 36, 1]) + b"\xff" * 11),
        (15, 98, b""), (16, 2999, b"\x01")]))


if __name__ == "__main__":
    for f in [rtu_answer, tcp_answer, exchange, modbus_codec, numbers, display_codes, ini_file, day_tables, two_tables, dst_dates,
              display_pages, meter_pages_answers, analyser, curve_answers, curve_times, xml_service, update_answer,
              command_line, relay_command_line, lookup_answer, modem_answer, config_answers, energies, importacion,
              factory_answers, factory_file, factory_connection, autoread_setup, autoread_run, config_window_answers,
              factory_window_answers]:
        f()
