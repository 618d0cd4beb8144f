#pragma once

// The spatial sensor's orientation: two tilt angles from the direction of
// gravity and a tilt-compensated compass heading, each averaged over the
// last 20 reports. Headings are unwrapped against the running average, so
// that readings on both sides of north do not average to south; the
// average may therefore leave 0-360 degrees.
//
// The constants are the device's own: 3.14159 and its multiples stand in
// for pi, and degrees are radians times 180 / 3.14159.

#include <deque>

struct SpatialVector {
    double x = 0.0, y = 0.0, z = 0.0;
    // Each component divided by the length.
    SpatialVector Normalised() const;
};

struct SpatialMatrix {
    double m[3][3] = {};
    SpatialMatrix operator*(const SpatialMatrix& b) const;
};

// The row vector v times the matrix a: component j is the sum over i of
// v's component i times a[i][j].
SpatialVector operator*(const SpatialVector& v, const SpatialMatrix& a);

class SpatialOrientation {
public:
    static constexpr int kHistoryLimit = 20;
    static constexpr double kDegreesPerRadian = 57.295827908797776; // 180 / 3.14159

    // One report's acceleration and magnetic field (as stored: the field of
    // the last report that carried one).
    void Update(const double acceleration[3], const double magneticField[3]);

    // The averages in degrees, as the outputs show them.
    float TiltX() const { return m_tiltX; }
    float TiltY() const { return m_tiltY; }
    float Heading() const { return m_heading; }
    int HistorySize() const { return static_cast<int>(m_history.size()); }

private:
    struct Sample {
        double heading, tiltX, tiltY; // radians
    };
    std::deque<Sample> m_history;
    double m_averageHeading = 0.0; // radians: the reference for unwrapping
    float m_tiltX = 0.0f, m_tiltY = 0.0f, m_heading = 0.0f;
};
