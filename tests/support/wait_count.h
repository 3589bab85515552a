#pragma once
// The waits (pauses, answer and connection waits) that start while it lives. A
// step that must not wait is told by this count rather than by the clock, which
// a loaded machine stretches.
#include "platform/clock.h"

namespace quelvo::test {

class EsperasContadas {
public:
    EsperasContadas() : id_(platform::addWaitStartHook([this] { ++cuenta_; })) {}
    ~EsperasContadas() { platform::removeWaitStartHook(id_); }
    EsperasContadas(const EsperasContadas&) = delete;
    EsperasContadas& operator=(const EsperasContadas&) = delete;

    int cuenta() const { return cuenta_; }

private:
    int cuenta_ = 0;
    int id_;
};

}  // namespace quelvo::test
