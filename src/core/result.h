// The one shape of a failure across the libraries: a reader's result is its value or the
// diagnostic that says why there is none, and what it meets on the way without failing goes to
// a list of diagnostics its caller passes in. A reader says what is wrong and where (the text,
// and the byte offset when it knows one) and leaves the path empty: the program, which knows
// which file it gave, says that before its reporter prints the line:
//
//     core::diagnostics notes;
//     core::result<ds::animfile> f = ds::readanimfile(bytes);
//     if (!f) return report(core::about(path, f.error()));
//     use(*f);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/diagnostic.h"

namespace tavrik::core
{

using diagnostics = std::vector<diagnostic>;

// An error about the bytes at `offset` (none: no one place) of a file a caller names.
diagnostic failure(std::string text, std::optional<std::size_t> offset = {});
// The same for a warning: what was met on the way, the rest done.
diagnostic warning(std::string text, std::optional<std::size_t> offset = {});
// `d` about the file or member path `path`, when it names none yet.
diagnostic about(const std::string& path, diagnostic d);

// A value, or the error that stands for it.
template <class T> class result
{
  public:
    result(T value) : held(std::in_place_index<0>, std::move(value)) {}
    result(diagnostic why) : held(std::in_place_index<1>, std::move(why)) {}

    explicit operator bool() const
    {
        return held.index() == 0;
    }
    T& operator*() &
    {
        return std::get<0>(held);
    }
    const T& operator*() const&
    {
        return std::get<0>(held);
    }
    T&& operator*() &&
    {
        return std::get<0>(std::move(held));
    }
    T* operator->()
    {
        return &std::get<0>(held);
    }
    const T* operator->() const
    {
        return &std::get<0>(held);
    }
    // Only when there is no value.
    const diagnostic& error() const
    {
        return std::get<1>(held);
    }
    // The value as an optional, for a caller that needs no why.
    std::optional<T> value() &&
    {
        if (!*this) return std::nullopt;
        return std::get<0>(std::move(held));
    }

  private:
    std::variant<T, diagnostic> held;
};

// What a step that gives nothing but succeeds or fails returns.
template <> class result<void>
{
  public:
    result() = default;
    result(diagnostic why) : why(std::move(why)) {}

    explicit operator bool() const
    {
        return !why;
    }
    const diagnostic& error() const
    {
        return *why;
    }

  private:
    std::optional<diagnostic> why;
};

} // namespace tavrik::core
