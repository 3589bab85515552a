-- Rows delivered with the program: the meter models (indexes 1 to 7, in the order
-- of the model codes 7315, 8423, 20417, 8422, 8421, 917, 4906) and the serial
-- settings after the fixed entry 0 "9600,N,8,1".
BEGIN TRANSACTION;

INSERT INTO modelosequipos (IdModelo, MODELO, DESCRIPCION, PROTOCOLO, Velopar) VALUES
    (1, 'QV-7315',  'Contador monofásico',                       1, 0),
    (2, 'QV-8423',  'Contador trifásico con relés',              1, 0),
    (3, 'QV-20417', 'Contador trifásico',                        1, 0),
    (4, 'QV-8422',  'Contador 3x1 con prepago',                  1, 0),
    (5, 'QV-8421',  'Contador 3x1',                              1, 0),
    (6, 'QV-917',   'Contador trifásico para transformadores',   1, 0),
    (7, 'QV-4906',  'Contador monofásico compacto',              1, 0);

INSERT INTO VELOPAR (id, Velopar) VALUES
    (1,  '9600,E,8,1'),
    (2,  '9600,O,8,1'),
    (3,  '19200,N,8,1'),
    (4,  '19200,E,8,1'),
    (5,  '19200,O,8,1'),
    (6,  '38400,N,8,1'),
    (7,  '38400,E,8,1'),
    (8,  '38400,O,8,1'),
    (9,  '57600,N,8,1'),
    (10, '57600,E,8,1'),
    (11, '57600,O,8,1'),
    (12, '115200,N,8,1'),
    (13, '115200,E,8,1'),
    (14, '115200,O,8,1'),
    (15, '4800,N,8,1'),
    (16, '4800,E,8,1'),
    (17, '4800,O,8,1'),
    (18, '2400,N,8,1'),
    (19, '2400,E,8,1'),
    (20, '2400,O,8,1');

COMMIT;
