/*
 * Computes tilt angles from the direction of gravity, turns the magnetic field by them to level
 * it, and takes the heading from the result. Each Update adds one sample to a short history and
 * recomputes the averages that the getters return. The average heading also feeds back, as the
 * reference for unwrapping the next one.
 */
#include "components/hardware/phidgets/SpatialOrientation.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159;
constexpr double kTwoPi = 6.28318;

// The heading from the tilt-compensated field's x and z.
double HeadingOf(double x, double z)
{
    if (std::isnan(z))
        return 0.0;
    // Together the branches cover one turn from 0 to 6.28318, as atan alone spans half of it: x =
    // 1, z = 1 gives about 2.356, and x = 1, z = -1 about 0.785. A zero z is handled apart to
    // avoid the division.
    if (z > 0.0)
        return kPi - std::atan(x / z);
    if (z < 0.0) {
        if (x > 0.0)
            return -std::atan(x / z);
        if (x < 0.0)
            return kTwoPi - std::atan(x / z);
        return 0.0;
    }
    if (x > 0.0)
        return 1.570795;
    if (x < 0.0)
        return 4.712385;
    return 0.0;
}

} // namespace

SpatialVector SpatialVector::Normalised() const
{
    const double length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length};
}

SpatialMatrix SpatialMatrix::operator*(const SpatialMatrix& b) const
{
    SpatialMatrix product;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                product.m[i][j] += m[i][k] * b.m[k][j];
    return product;
}

SpatialVector operator*(const SpatialVector& v, const SpatialMatrix& a)
{
    const double in[3] = {v.x, v.y, v.z};
    double out[3] = {};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            out[j] += in[i] * a.m[i][j];
    return {out[0], out[1], out[2]};
}

void SpatialOrientation::Update(const double acceleration[3], const double magneticField[3])
{
    // Gravity with the sensor's y and z swapped: g.y is the vertical.
    const SpatialVector g = SpatialVector{acceleration[0], acceleration[2], acceleration[1]}.Normalised();
    double tiltX = std::asin(g.x);
    double tiltY = std::asin(g.z);
    if (g.y < 0.0) {
        tiltX = -tiltX;
        tiltY = -tiltY;
    }
    SpatialMatrix r1, r2;
    r1.m[0][0] = std::cos(tiltX), r1.m[0][1] = std::sin(tiltX);
    r1.m[1][0] = -std::sin(tiltX), r1.m[1][1] = std::cos(tiltX);
    r1.m[2][2] = 1.0;
    r2.m[0][0] = 1.0;
    r2.m[1][1] = std::cos(tiltY), r2.m[1][2] = std::sin(tiltY);
    r2.m[2][1] = -std::sin(tiltY), r2.m[2][2] = std::cos(tiltY);
    // The field gets the same swap of y and z as gravity, with one sign changed. For a row vector
    // the product r2 * r1 applies the turn by tiltY first, then the one by tiltX.
    const SpatialVector w = SpatialVector{magneticField[0], magneticField[2], -magneticField[1]} * (r2 * r1);

    double heading = HeadingOf(w.x, w.z);
    // With the vertical negative the heading runs the other way round: 1.0 becomes 5.28318.
    if (g.y < 0.0)
        heading = std::fabs(heading - kTwoPi);
    // A jump of over 2 radians counts as crossing north, and the older samples move a full turn
    // towards the new one. With an average of 6.2 and a new 0.1 they drop to about -0.08, so the
    // mean stays near north.
    if (std::fabs(heading - m_averageHeading) > 2.0)
        for (Sample& sample : m_history)
            sample.heading += heading > m_averageHeading ? kTwoPi : -kTwoPi;

    m_history.push_back({heading, tiltX, tiltY});
    if (static_cast<int>(m_history.size()) > kHistoryLimit)
        m_history.pop_front();

    double headings = 0.0, tiltsX = 0.0, tiltsY = 0.0;
    for (const Sample& sample : m_history) {
        headings += sample.heading;
        tiltsX += sample.tiltX;
        tiltsY += sample.tiltY;
    }
    // At least 1, because a sample has just been added.
    const double n = static_cast<double>(m_history.size());
    m_averageHeading = headings / n;
    m_heading = static_cast<float>(m_averageHeading * kDegreesPerRadian);
    m_tiltX = static_cast<float>(tiltsX / n * kDegreesPerRadian);
    m_tiltY = static_cast<float>(tiltsY / n * kDegreesPerRadian);
}
