#pragma once
// Small value types for positions, sizes, colours and camera maths: the fixed-size Vector
// (vec2, vec3, vec4 of floats, vec2i of ints), the column-major 4x4 matrix mat4 and the
// quaternion quat.
//
// A float vector that was never assigned has every component NaN ("not set"); isValid tells.
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace qk {

namespace detail {

template <class T>
constexpr T unsetComponent() {
    if constexpr (std::is_floating_point_v<T>)
        return std::numeric_limits<T>::quiet_NaN();
    else
        return T{};
}

template <class T, int N>
struct VectorData;

template <class T>
struct VectorData<T, 2> {
    T x = unsetComponent<T>();
    T y = unsetComponent<T>();
};

template <class T>
struct VectorData<T, 3> {
    T x = unsetComponent<T>();
    T y = unsetComponent<T>();
    T z = unsetComponent<T>();
};

template <class T>
struct VectorData<T, 4> {
    T x = unsetComponent<T>();
    T y = unsetComponent<T>();
    T z = unsetComponent<T>();
    T w = unsetComponent<T>();
};

void appendComponent(std::string& out, float v);
float squareRoot(float v);
void appendComponent(std::string& out, std::int32_t v);

// Integer results wrap at 32 bits, as the hardware does, instead of overflowing.
constexpr std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

}  // namespace detail

// Scalars a vector may be multiplied or divided by: floats, and integers for every vector.
template <class T, class S>
concept VectorScalar = (std::integral<S> && !std::same_as<S, bool>) ||
                       (std::is_floating_point_v<T> && std::same_as<S, float>);

template <class T, int N>
struct Vector : detail::VectorData<T, N> {
    static_assert(N >= 2 && N <= 4);
    static_assert(std::same_as<T, float> || std::same_as<T, std::int32_t>);
    using Element = T;
    static constexpr int dim = N;

    constexpr Vector() = default;
    constexpr Vector(T ax, T ay) requires(N == 2) {
        this->x = ax;
        this->y = ay;
    }
    constexpr Vector(T ax, T ay, T az) requires(N == 3) {
        this->x = ax;
        this->y = ay;
        this->z = az;
    }
    constexpr Vector(T ax, T ay, T az, T aw) requires(N == 4) {
        this->x = ax;
        this->y = ay;
        this->z = az;
        this->w = aw;
    }

    constexpr T& operator[](int i) { return component(*this, i); }
    constexpr const T& operator[](int i) const { return component(*this, i); }

    constexpr Vector& operator+=(const Vector& o) {
        for (int i = 0; i < N; ++i) (*this)[i] = add((*this)[i], o[i]);
        return *this;
    }
    constexpr Vector& operator-=(const Vector& o) {
        for (int i = 0; i < N; ++i) (*this)[i] = sub((*this)[i], o[i]);
        return *this;
    }
    template <class S>
    requires VectorScalar<T, S>
    constexpr Vector& operator*=(S s) {
        const T k = scalar(s);
        for (int i = 0; i < N; ++i) (*this)[i] = mul((*this)[i], k);
        return *this;
    }
    template <class S>
    requires VectorScalar<T, S>
    constexpr Vector& operator/=(S s) {
        const T k = scalar(s);
        for (int i = 0; i < N; ++i) (*this)[i] = (*this)[i] / k;
        return *this;
    }

    friend constexpr Vector operator+(Vector a, const Vector& b) { return a += b; }
    friend constexpr Vector operator-(Vector a, const Vector& b) { return a -= b; }
    template <class S>
    requires VectorScalar<T, S>
    friend constexpr Vector operator*(Vector a, S s) { return a *= s; }
    template <class S>
    requires VectorScalar<T, S>
    friend constexpr Vector operator*(S s, Vector a) { return a *= s; }
    template <class S>
    requires VectorScalar<T, S>
    friend constexpr Vector operator/(Vector a, S s) { return a /= s; }

    // Exact component-wise equality: a NaN component is never equal.
    friend constexpr bool operator==(const Vector& a, const Vector& b) {
        for (int i = 0; i < N; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

    // True when no component is NaN.
    constexpr bool isValid() const {
        for (int i = 0; i < N; ++i)
            if ((*this)[i] != (*this)[i]) return false;
        return true;
    }

    // Square root of the sum of squares; the sum is rounded to a float before the root.
    float length() const requires std::same_as<T, float> {
        double sum = 0;
        for (int i = 0; i < N; ++i)
            sum += static_cast<double>((*this)[i]) * static_cast<double>((*this)[i]);
        return detail::squareRoot(static_cast<float>(sum));
    }

    // Scales to length 1; a length of zero or NaN leaves the vector as it is.
    void normalize() requires std::same_as<T, float> {
        const float len = length();
        if (len == 0 || len != len) return;
        const float k = 1.0f / len;
        for (int i = 0; i < N; ++i) (*this)[i] *= k;
    }

    float dot(const Vector& o) const requires std::same_as<T, float> {
        double sum = 0;
        for (int i = 0; i < N; ++i)
            sum += static_cast<double>((*this)[i]) * static_cast<double>(o[i]);
        return static_cast<float>(sum);
    }

    Vector cross(const Vector& o) const requires(N == 3 && std::is_floating_point_v<T>) {
        const auto d = [](float a, float b, float c, float e) {
            return static_cast<float>(static_cast<double>(a) * static_cast<double>(b) -
                                      static_cast<double>(c) * static_cast<double>(e));
        };
        return Vector(d(this->y, o.z, this->z, o.y), d(this->z, o.x, this->x, o.z),
                      d(this->x, o.y, this->y, o.x));
    }

    // "[1.00, 2.50]" for floats (two decimals, exponent form from 1e10, nan and inf as words),
    // "[-3, 4]" for ints.
    std::string toString() const {
        std::string out = "[";
        for (int i = 0; i < N; ++i) {
            if (i) out += ", ";
            detail::appendComponent(out, (*this)[i]);
        }
        out += ']';
        return out;
    }

private:
    template <class V>
    static constexpr auto& component(V& v, int i) {
        if constexpr (N == 2)
            return i == 0 ? v.x : v.y;
        else if constexpr (N == 3)
            return i == 0 ? v.x : (i == 1 ? v.y : v.z);
        else
            return i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w));
    }
    template <class S>
    static constexpr T scalar(S s) {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<float>(s);
        else
            return detail::wrap(static_cast<std::int64_t>(s));
    }
    static constexpr T add(T a, T b) {
        if constexpr (std::is_floating_point_v<T>)
            return a + b;
        else
            return detail::wrap(std::int64_t{a} + b);
    }
    static constexpr T sub(T a, T b) {
        if constexpr (std::is_floating_point_v<T>)
            return a - b;
        else
            return detail::wrap(std::int64_t{a} - b);
    }
    static constexpr T mul(T a, T b) {
        if constexpr (std::is_floating_point_v<T>)
            return a * b;
        else
            return detail::wrap(std::int64_t{a} * b);
    }
};

using vec2 = Vector<float, 2>;
using vec3 = Vector<float, 3>;
using vec4 = Vector<float, 4>;
using vec2i = Vector<std::int32_t, 2>;

static_assert(sizeof(vec2) == 8 && sizeof(vec3) == 12 && sizeof(vec4) == 16 && sizeof(vec2i) == 8 &&
              std::is_standard_layout_v<vec4>);

// A 4x4 float matrix, column by column: row r, column c is m[c * 4 + r]. It multiplies
// column vectors from the left. A new matrix is the identity.
struct mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static mat4 identity() { return mat4{}; }
    static mat4 zero();
    static mat4 translation(float tx, float ty, float tz);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    // Laplace expansion along rows 0 and 1, in extended precision.
    long double determinant() const;
    // Adjugate scaled by 1 / determinant; no test for a singular matrix, which gives
    // infinite or NaN elements.
    mat4 inverse() const;
    void scale(float s);

    friend vec4 operator*(const mat4& a, const vec4& v);
    friend mat4 operator*(const mat4& a, const mat4& b);
    friend bool operator==(const mat4& a, const mat4& b);
};

// A quaternion; w is the scalar part. A new quaternion is the identity rotation.
struct quat {
    float x = 0, y = 0, z = 0, w = 1;

    quat conjugate() const { return quat{-x, -y, -z, w}; }
    // The Hamilton product; each component rounded to a float once.
    friend quat operator*(const quat& a, const quat& b);
    friend bool operator==(const quat& a, const quat& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    std::string toString() const;
};

}  // namespace qk
