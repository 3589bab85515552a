-- Equipment database of quelvo (SQLite). Built beside the program as quelvo.db
-- from this file and seed.sql. The program creates no table or column itself.
PRAGMA foreign_keys = OFF;

-- One row per meter. IdEquipo is given by the database and never reused, so an
-- id that was deleted does not come back for a new record.
CREATE TABLE IF NOT EXISTS equipos (
    IdEquipo    INTEGER PRIMARY KEY AUTOINCREMENT,
    DESCRIPCION TEXT COLLATE NOCASE,
    DIRECCION   TEXT,
    MODELO      INTEGER,
    CONEXION    INTEGER,
    PUERTO      INTEGER,
    IP          TEXT,
    SETPORT     INTEGER,
    TELEFONO    TEXT,
    RELACION    INTEGER,
    CLIENTE     TEXT,
    NOMBRE      TEXT,
    L1          TEXT,
    L2          TEXT,
    L3          TEXT
);
CREATE INDEX IF NOT EXISTS equipos_descripcion ON equipos (DESCRIPCION);

-- Meter models; IdModelo is the model index and runs 1, 2, 3 ... without gaps.
CREATE TABLE IF NOT EXISTS modelosequipos (
    IdModelo    INTEGER PRIMARY KEY,
    MODELO      TEXT,
    DESCRIPCION TEXT,
    PROTOCOLO   INTEGER,
    Velopar     INTEGER
);

-- Serial settings texts ("9600,E,8,1"), listed in id order after the fixed
-- entry 0 "9600,N,8,1".
CREATE TABLE IF NOT EXISTS VELOPAR (
    id      INTEGER PRIMARY KEY,
    Velopar TEXT
);

-- Monthly energy registers: one row per meter, month (yymm as a number) and
-- magnitude code; values in tenths of the unit shown.
CREATE TABLE IF NOT EXISTS ACUMULADOS (
    FECHA    INTEGER,
    IDEQUIPO INTEGER,
    MAGNITUD INTEGER,
    T        INTEGER,
    T1       INTEGER,
    T2       INTEGER,
    T3       INTEGER,
    T4       INTEGER
);
CREATE INDEX IF NOT EXISTS acumulados_equipo ON ACUMULADOS (IDEQUIPO, MAGNITUD, FECHA);

-- Load-curve samples: one row per meter, sample time (yymmddhhnn as a number,
-- beyond 32 bits) and magnitude or line; VALOR is the raw sample word.
CREATE TABLE IF NOT EXISTS CURVACARGAS (
    FECHA    INTEGER,
    IDEQUIPO INTEGER,
    MAGNITUD INTEGER,
    VALOR    INTEGER
);
CREATE INDEX IF NOT EXISTS curvacargas_equipo ON CURVACARGAS (IDEQUIPO, MAGNITUD, FECHA);
