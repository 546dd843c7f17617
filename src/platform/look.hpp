#pragma once
// What a frame shows changes only through a few doors: a transform, an object's activity, a
// component coming, going or being switched, and the fields that decide how meshes, lights,
// cameras and the interface look. Each of them counts the change here, as it happens, so that
// a frame in which none of them moved can be skipped without looking at the scene at all.
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ludo {

struct Look {
    // Grows with every change to what a frame could show. Shared by every engine of the
    // process: a change in one makes the others look again too, which costs them a frame's
    // gathering but never a missed change.
    static inline uint64_t changes = 1;
    // Moves of interface objects by their transforms' positions (a tween sliding a panel),
    // apart: the layout rounds them to whole pixels, and most frames of a slow slide show
    // nothing new. A frame with only these is laid out and compared, not gathered.
    static inline uint64_t rectMoves = 1;
};

inline void lookChanged() {
    ++Look::changes;
}

template <class T>
class Watched;
template <class U>
inline constexpr bool kIsWatched = false;
template <class T>
inline constexpr bool kIsWatched<Watched<T>> = true;
// Whether a T compares with a U, never asked of a watched U: asking whether T compares with a
// watched field would ask the same of the field's own operator, without end (clang, the
// browser build's compiler, asks it even behind a false condition of the same constraint).
template <class T, class U, bool = kIsWatched<U>>
inline constexpr bool kComparesWith = false;
template <class T, class U>
inline constexpr bool kComparesWith<T, U, false> = requires(const T& t, const U& u) {
    t == u;
};

// A field whose assignment counts as a change of the look when the value differs. It reads as
// the value itself (`label.text == "x"`, `label.text->empty()`, `color->a`); it is written
// whole (`img.color = c`), never through a member.
template <class T>
class Watched {
    static constexpr bool kPointer = requires(const T& t) {
        t.get();
        typename T::element_type;
    };

  public:
    Watched() = default;
    Watched(const T& v) : v_(v) {}        // NOLINT: a field's default, as the plain field had
    Watched(T&& v) : v_(std::move(v)) {}  // NOLINT
    Watched(const Watched&) = default;
    Watched& operator=(const Watched& o) { return *this = o.v_; }
    Watched& operator=(const T& v) {
        if (!(v_ == v)) {
            v_ = v;
            lookChanged();
        }
        return *this;
    }
    Watched& operator=(T&& v) {
        if (!(v_ == v)) {
            v_ = std::move(v);
            lookChanged();
        }
        return *this;
    }
    operator const T&() const { return v_; }  // NOLINT: reads as the value
    const T& get() const { return v_; }
    // A watched pointer reaches what it points at.
    auto operator->() const {
        if constexpr (kPointer)
            return v_.get();
        else
            return &v_;
    }
    decltype(auto) operator*() const requires kPointer { return *v_; }
    explicit operator bool() const requires kPointer { return static_cast<bool>(v_); }
    template <class U>
    friend bool operator==(const Watched& a, const U& b) requires kComparesWith<T, U> {
        return a.v_ == b;
    }
    friend bool operator==(const Watched& a, const Watched& b) { return a.v_ == b.v_; }

  private:
    T v_{};
};

}  // namespace ludo
