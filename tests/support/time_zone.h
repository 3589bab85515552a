#pragma once
// The local time zone of this process set for a test's scope (TZ, as a user's
// environment names it), the earlier one given back at its end.
//
//   quelvo::test::ZonaHoraria madrid("Europe/Madrid");
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace quelvo::test {

class ZonaHoraria {
public:
    explicit ZonaHoraria(const char* zona)
    {
        if (const char* antes = std::getenv("TZ"))
            antes_ = antes;
        ::setenv("TZ", zona, 1);
        ::tzset();
    }
    ~ZonaHoraria()
    {
        if (antes_)
            ::setenv("TZ", antes_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ZonaHoraria(const ZonaHoraria&) = delete;
    ZonaHoraria& operator=(const ZonaHoraria&) = delete;

private:
    std::optional<std::string> antes_;
};

}  // namespace quelvo::test
