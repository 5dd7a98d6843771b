// Matrix helpers of the map and mesh maths.
#include "display/matrix_stack.h"

#include <cmath>

// Builds and combines 4 x 4 matrices for row vectors: translation sits in row 3, and in a * b the
// effect of a comes first. The builders write only some elements and need a new Matrix to start as
// the identity. transformPoint applies the finished product and divides by w.
Matrix Matrix::translation(float x, float y, float z)
{
    Matrix r;
    r.m[3][0] = x, r.m[3][1] = y, r.m[3][2] = z;
    return r;
}

Matrix Matrix::scaling(float x, float y, float z)
{
    Matrix r;
    r.m[0][0] = x, r.m[1][1] = y, r.m[2][2] = z;
    return r;
}

Matrix Matrix::rotationYawPitchRoll(float yaw, float pitch, float roll)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    Matrix z, x, y;
    z.m[0][0] = cr, z.m[0][1] = sr, z.m[1][0] = -sr, z.m[1][1] = cr;
    x.m[1][1] = cp, x.m[1][2] = sp, x.m[2][1] = -sp, x.m[2][2] = cp;
    y.m[0][0] = cy, y.m[0][2] = -sy, y.m[2][0] = sy, y.m[2][2] = cy;
    // Roll about z comes first, then pitch about x, then yaw about y. A yaw of 90 degrees alone
    // turns +z to +x.
    return z * x * y;
}

Matrix Matrix::perspectiveFovLH(float fovY, float aspect, float zn, float zf)
{
    const float h = 1.0f / std::tan(fovY * 0.5f);
    Matrix r;
    r.m[0][0] = h / aspect;
    r.m[1][1] = h;
    // Maps depth zn to 0 and zf to 1 after the divide by w, so the two must differ. For 1 and 101
    // the terms are 1.01 and -1.01.
    r.m[2][2] = zf / (zf - zn);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zn * zf / (zf - zn);
    r.m[3][3] = 0.0f;
    return r;
}

Matrix Matrix::lookAtLH(const float eye[3], const float at[3], const float up[3])
{
    auto normalise = [](float v[3]) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector stays zero, so an up direction parallel to the view leaves the x and y
        // axes empty.
        if (l > 0.0f)
            v[0] /= l, v[1] /= l, v[2] /= l;
    };
    auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    normalise(z);
    float x[3];
    cross(up, z, x);
    normalise(x);
    float y[3];
    // Already unit length, as z and x are perpendicular unit vectors.
    cross(z, x, y);
    Matrix r;
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = x[i];
        r.m[i][1] = y[i];
        r.m[i][2] = z[i];
    }
    // Moves the eye to the origin.
    r.m[3][0] = -dot(x, eye);
    r.m[3][1] = -dot(y, eye);
    r.m[3][2] = -dot(z, eye);
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

void Matrix::transformPoint(const float in[3], float out[3]) const
{
    // Computed in full before out is written, so in and out may be the same array.
    float v[4];
    for (int j = 0; j < 4; ++j)
        v[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + m[3][j];
    const float w = v[3] != 0.0f ? v[3] : 1.0f;
    out[0] = v[0] / w, out[1] = v[1] / w, out[2] = v[2] / w;
}
