// For the shell tests: makes a folder user nobody can reach
// (support/reachable_temp_dir.h) with the mode given in octal (0700 when none),
// and writes its path; the test removes it. Exit status 2, with why, when there is
// no such place; 1 when the folder could not be made.
#include "support/reachable_temp_dir.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const mode_t modo = argc > 1 ? static_cast<mode_t>(std::strtoul(argv[1], nullptr, 8)) : 0700;
    quelvo::test::ReachableTempDir dir(modo);
    if (!dir.reachable()) {
        std::printf("%s\n", dir.why().c_str());
        return 2;
    }
    if (!dir.isValid())
        return 1;
    dir.keep();
    std::printf("%s\n", QFile::encodeName(dir.path()).constData());
    return 0;
}
