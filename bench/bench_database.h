#pragma once
// The benchmarks' database: the record of the benchmarks' meter (bench::EquipoBench),
// stored as record 1 and loaded as the program loads its records.
#include "core/database.h"
#include "support/fixtures/test_database.h"

namespace quelvo::bench {

// False when the database could not be made or loaded.
inline bool BaseBench(test::BaseDatosPrueba& bd, core::BaseDatosEquipos& base)
{
    return bd.ok() && bd.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Bench")), 1) == 1 &&
           bd.abrirYCargar(base);
}

}  // namespace quelvo::bench
