// 4 x 4 matrices in the convention the map and mesh maths uses: row vectors multiplied on
// the left (v' = v * M), a left-handed space, the translation in the last row; and the
// matrix stack that places meshes on the map.
#pragma once
#include <cstddef>
#include <vector>

struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix identity() { return {}; }
    static Matrix translation(float x, float y, float z);
    static Matrix scaling(float x, float y, float z);
    // Roll about z first, then pitch about x, then yaw about y.
    static Matrix rotationYawPitchRoll(float yaw, float pitch, float roll);
    // Left-handed perspective with depth 0 at zn and 1 at zf.
    static Matrix perspectiveFovLH(float fovY, float aspect, float zn, float zf);
    // Left-handed view from an eye towards a target.
    static Matrix lookAtLH(const float eye[3], const float at[3], const float up[3]);

    // a * b: first a, then b.
    friend Matrix operator*(const Matrix& a, const Matrix& b);
    // The point (x, y, z, 1) through the matrix, divided by w.
    void transformPoint(const float in[3], float out[3]) const;
    const float* data() const { return &m[0][0]; }
};

// A stack of matrices whose "local" operations apply a transform before the top (in the
// local space of what the top places).
class MatrixStack {
public:
    MatrixStack() : stack_(1) {}
    void push() { stack_.push_back(stack_.back()); }
    void pop()
    {
        if (stack_.size() > 1)
            stack_.pop_back();
    }
    void loadMatrix(const Matrix& m) { stack_.back() = m; }
    void loadIdentity() { stack_.back() = Matrix{}; }
    void translateLocal(float x, float y, float z) { stack_.back() = Matrix::translation(x, y, z) * stack_.back(); }
    void rotateYawPitchRollLocal(float yaw, float pitch, float roll)
    {
        stack_.back() = Matrix::rotationYawPitchRoll(yaw, pitch, roll) * stack_.back();
    }
    void scaleLocal(float x, float y, float z) { stack_.back() = Matrix::scaling(x, y, z) * stack_.back(); }
    const Matrix& top() const { return stack_.back(); }
    size_t depth() const { return stack_.size(); }

private:
    std::vector<Matrix> stack_;
};
