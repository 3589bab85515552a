// The corpus driver of the ordinary build: runs LLVMFuzzerTestOneInput once on
// every file named on the command line and every file of every folder named
// there (in name order), as a libFuzzer program does with -runs=0. Arguments
// that begin with "-" are libFuzzer options and are ignored. A failing input
// aborts the run; the driver prints each file before it runs it, so the last
// name printed is the culprit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Ficheros(const fs::path& ruta)
{
    std::vector<fs::path> r;
    if (fs::is_directory(ruta)) {
        for (const fs::directory_entry& e : fs::directory_iterator(ruta))
            if (e.is_regular_file())
                r.push_back(e.path());
        std::sort(r.begin(), r.end());
    } else {
        r.push_back(ruta);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int ejecutadas = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] == '-')
            continue;
        if (!fs::exists(arg)) {
            std::fprintf(stderr, "no such corpus: %s\n", arg.c_str());
            return 2;
        }
        for (const fs::path& f : Ficheros(arg)) {
            std::ifstream in(f, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::fprintf(stderr, "running %s (%zu bytes)\n", f.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++ejecutadas;
        }
    }
    std::fprintf(stderr, "%d inputs run\n", ejecutadas);
    return ejecutadas > 0 ? 0 : 2;
}
