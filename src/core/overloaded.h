#pragma once
// One visitor out of several lambdas, for std::visit over a decoded answer:
//   std::visit(core::Sobrecarga{[](const A&) {...}, [](const B&) {...}}, valor);
// A kind with no lambda of its own does not compile, so no kind goes unshown.

namespace quelvo::core {

template <typename... F>
struct Sobrecarga : F... {
    using F::operator()...;
};
template <typename... F>
Sobrecarga(F...) -> Sobrecarga<F...>;

}  // namespace quelvo::core
