// Meshes: the model-file reader, loading with textures, drawing through the matrix stack,
// and the map's world transform.
#include "display/mesh.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/app_window.h"
#include "core/log.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/matrix_stack.h"
#include "display/textures.h"
#include "platform/files.h"

namespace {

// Tokens of the text form: words, numbers, strings and braces; commas, semicolons, GUIDs
// and comments only separate.
struct Token {
    // The default kind is kEnd, so the empty token that Lexer::next() returns once the text has
    // run out reads as the end.
    enum Kind { kWord, kNumber, kString, kOpen, kClose, kEnd, kBad } kind = kEnd;
    std::string text;
    double number = 0.0;
};

// Reads forward only, with no way to put a token back, so a caller that has read a token to decide
// something hands it on, as Reader::object() receives its first word. The text is held by
// reference and must outlive the lexer.
class Lexer {
public:
    explicit Lexer(const std::string& s, size_t start) : s_(s), p_(start) {}

    // Bytes not read yet.
    size_t left() const { return p_ < s_.size() ? s_.size() - p_ : 0; }

    Token next()
    {
        for (;;) {
            // Commas and semicolons count as white space, so "1.0;2.0;;" gives just two numbers
            // and the reader never checks which separator stood where.
            while (p_ < s_.size() && (std::isspace(uint8_t(s_[p_])) || s_[p_] == ',' || s_[p_] == ';'))
                ++p_;
            if (p_ >= s_.size())
                return {};
            if (s_[p_] == '#' || (s_[p_] == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/')) {
                while (p_ < s_.size() && s_[p_] != '\n')
                    ++p_;
                continue;
            }
            if (s_[p_] == '<') {
                // A GUID is dropped whole. One without its closing '>' ends the reading as a bad
                // token instead of swallowing the rest.
                const size_t close = s_.find('>', p_);
                if (close == std::string::npos)
                    return bad();
                p_ = close + 1;
                continue;
            }
            break;
        }
        const char c = s_[p_];
        Token t;
        if (c == '{') {
            ++p_;
            t.kind = Token::kOpen;
            return t;
        }
        if (c == '}') {
            ++p_;
            t.kind = Token::kClose;
            return t;
        }
        if (c == '"') {
            // Strings have no escapes: the next quote closes them. The distance includes the
            // opening quote, so the longest text accepted is 259 characters.
            const size_t close = s_.find('"', p_ + 1);
            if (close == std::string::npos || close - p_ > 260)
                return bad();
            t.kind = Token::kString;
            t.text = s_.substr(p_ + 1, close - p_ - 1);
            p_ = close + 1;
            return t;
        }
        if (c == '-' || c == '+' || c == '.' || std::isdigit(uint8_t(c))) {
            const char* begin = s_.c_str() + p_;
            char* end = nullptr;
            // strtod() stops at the terminating zero of c_str(), so it cannot run past the text. A
            // lone "-" converts nothing and "1e999" overflows to infinity; both come back as bad
            // tokens, so each kNumber is finite.
            t.number = std::strtod(begin, &end);
            if (end == begin || !std::isfinite(t.number))
                return bad();
            p_ += size_t(end - begin);
            t.kind = Token::kNumber;
            return t;
        }
        if (std::isalpha(uint8_t(c)) || c == '_') {
            const size_t start = p_;
            // After the first character a word may also hold digits, '-' and '.', so a name such
            // as "Box-01.a" stays one token.
            while (p_ < s_.size() && (std::isalnum(uint8_t(s_[p_])) || s_[p_] == '_' || s_[p_] == '-' || s_[p_] == '.'))
                ++p_;
            t.kind = Token::kWord;
            t.text = s_.substr(start, p_ - start);
            return t;
        }
        return bad();
    }

private:
    // Moves to the end of the text as well, so that each later call of next() gives kEnd and no
    // loop can go on reading behind a bad token.
    Token bad()
    {
        Token t;
        t.kind = Token::kBad;
        p_ = s_.size();
        return t;
    }
    const std::string& s_;
    size_t p_;
};

// Bounds the recursion through object() and children(), and with it the stack that a file can use;
// skipBody() applies the same bound to the braces it counts.
constexpr int kMaxNesting = 32;

// Recursive descent over the lexer's tokens. Methods return false once something is wrong and
// callers pass that straight up. The output may be half filled by then, which is why parseXMesh()
// gives it a local MeshData.
class Reader {
public:
    // Reading starts behind the 16-byte header, whose presence parseXMesh() checks beforehand.
    Reader(const std::string& text, MeshData& out) : lex_(text, 16), out_(out) {}

    // Takes top-level objects until the text ends. A bad token is not the end: it goes to
    // object(), which refuses it because it is not a word.
    bool run()
    {
        while (ok_) {
            Token t = lex_.next();
            if (t.kind == Token::kEnd)
                break;
            if (!object(t, 0))
                return false;
        }
        if (!ok_)
            return false;
        if (meshes_ == 0)
            return fail("the file holds no mesh");
        // mesh() pads the list with zeros for vertices without coordinates. If no mesh had any,
        // the padding is dropped, and loadMesh() takes the empty list as "no coordinates".
        if (!anyUv_)
            out_.uvs.clear();
        return true;
    }

    std::string error;

private:
    // Only the first reason is kept, so a later failure on the way out cannot hide the cause. The
    // result is false in every case, which lets callers write "return fail(...)".
    bool fail(const std::string& why)
    {
        if (ok_)
            error = why;
        ok_ = false;
        return false;
    }

    bool number(double& v)
    {
        const Token t = lex_.next();
        if (t.kind != Token::kNumber)
            return fail("a number was expected");
        v = t.number;
        return true;
    }

    bool count(uint32_t& v, uint32_t limit, const char* what)
    {
        double d = 0.0;
        if (!number(d))
            return false;
        // The checks run on the double, before the cast, because converting a negative or too
        // large value to uint32_t is undefined. "3.0" passes as 3, while "2.5" and "-1" are
        // refused.
        if (d < 0.0 || d != std::floor(d) || d > double(limit))
            return fail(std::string("bad ") + what);
        v = uint32_t(d);
        return true;
    }

    bool floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i) {
            double d = 0.0;
            if (!number(d))
                return false;
            out[i] = float(d);
        }
        return true;
    }

    // Skips to the close brace that matches an open one already read.
    bool skipBody()
    {
        // The open brace has been read by the caller, hence the start at 1. For "a { b } }" the
        // depth goes 1, 2, 1, 0 and the loop ends on the outer brace.
        int depth = 1;
        while (depth > 0) {
            const Token t = lex_.next();
            if (t.kind == Token::kEnd || t.kind == Token::kBad)
                return fail("unbalanced braces");
            if (t.kind == Token::kOpen && ++depth > kMaxNesting)
                return fail("objects nested too deep");
            if (t.kind == Token::kClose)
                --depth;
        }
        return true;
    }

    // An object starting with `first` (its type word, or a brace): the optional name, the
    // open brace, the body.
    bool object(const Token& first, int depth)
    {
        // The depth grows by one for each Frame around the object, as children() passes depth + 1.
        if (depth > kMaxNesting)
            return fail("objects nested too deep");
        if (first.kind != Token::kWord)
            return fail("an object was expected");
        Token t = lex_.next();
        std::string name;
        // The name of a template declaration is read but not kept; its body then falls through to
        // skipBody() like that of other types not handled here.
        if (first.text == "template" && t.kind == Token::kWord)
            t = lex_.next();
        else if (t.kind == Token::kWord) {
            name = t.text;
            t = lex_.next();
        }
        if (t.kind != Token::kOpen)
            return fail("'{' was expected after " + first.text);
        if (first.text == "Mesh")
            return mesh(depth);
        // A Frame only groups. A transform object inside it is skipped like other unhandled types,
        // so vertices stay in the coordinates of their own mesh.
        if (first.text == "Frame")
            return children(depth);
        if (first.text == "Material") {
            MaterialEntry m;
            if (!material(m, depth))
                return false;
            // Kept for material lists further on that refer to it by name. A later material of the
            // same name replaces it, and one without a name has no effect here.
            if (!name.empty())
                named_[name] = m;
            return true;
        }
        return skipBody();
    }

    // Objects up to the close brace.
    bool children(int depth)
    {
        // Each object consumes its own close brace, so a close brace seen here belongs to the
        // enclosing Frame.
        for (;;) {
            const Token t = lex_.next();
            if (t.kind == Token::kClose)
                return true;
            if (t.kind == Token::kEnd || t.kind == Token::kBad)
                return fail("unbalanced braces");
            if (!object(t, depth + 1))
                return false;
        }
    }

    // The texture name travels with the material until mesh() splits the two into the parallel
    // lists materials and textureFiles.
    struct MaterialEntry {
        MeshMaterial material;
        std::string texture;
    };

    bool material(MaterialEntry& m, int depth)
    {
        MeshMaterial& mm = m.material;
        // The file gives eleven numbers in this order: four of diffuse, the power, three of
        // specular, three of emissive. The power comes second here although it is the last field
        // of the struct.
        if (!floats(mm.diffuse, 4) || !floats(&mm.power, 1) || !floats(mm.specular, 3) || !floats(mm.emissive, 3))
            return false;
        // The file has no alpha for these two colours, so it is set here.
        mm.specular[3] = mm.emissive[3] = 1.0f;
        for (;;) {
            Token t = lex_.next();
            if (t.kind == Token::kClose)
                return true;
            if (t.kind != Token::kWord)
                return fail("bad material");
            // A nested object may carry a name between its type and its brace; it is read past.
            Token open = lex_.next();
            if (open.kind == Token::kWord)
                open = lex_.next();
            if (open.kind != Token::kOpen)
                return fail("'{' was expected after " + t.text);
            // Both spellings of the type word are taken. If a material has more than one such
            // object, the last name stays.
            if (t.text == "TextureFilename" || t.text == "TextureFileName") {
                const Token file = lex_.next();
                if (file.kind != Token::kString || lex_.next().kind != Token::kClose)
                    return fail("bad texture file name");
                m.texture = file.text;
            } else if (!skipBody()) {
                return false;
            }
        }
    }

    // Reads the counts, vertices and faces, then the nested objects in whatever order they come,
    // and only after the close brace appends materials and triangles, since faces need the
    // material list that follows them.
    bool mesh(int depth)
    {
        uint32_t nv = 0, nf = 0;
        if (!count(nv, kMeshMaxVertices, "vertex count"))
            return false;
        // Vertices of this mesh start here in the merged list. If earlier meshes brought 8
        // vertices, face index 2 of this one becomes 10. The limit is thus checked for all meshes
        // together.
        const size_t base = out_.vertexCount();
        if (base + nv > kMeshMaxVertices)
            return fail("too many vertices");
        // A vertex takes at least three bytes, one for each number, so a count that the remaining
        // text cannot hold is refused before the vertices are read.
        if (uint64_t(nv) * 3 > lex_.left())
            return fail("more vertices than the file holds");
        for (uint32_t i = 0; i < nv; ++i) {
            float p[3];
            if (!floats(p, 3))
                return false;
            out_.positions.insert(out_.positions.end(), p, p + 3);
        }
        // Every vertex gets a zero pair, including those of meshes without coordinates, so that
        // positions and uvs stay parallel by vertex index.
        out_.uvs.resize(out_.vertexCount() * 2, 0.0f);
        if (!count(nf, kMeshMaxFaces, "face count"))
            return false;
        // A face is at least four numbers of a byte each: a count the rest of the file
        // cannot hold is refused before anything is read, and the faces grow as they are read.
        if (uint64_t(nf) * 4 > lex_.left())
            return fail("more faces than the file holds");
        std::vector<std::vector<uint32_t>> faces;
        for (uint32_t i = 0; i < nf; ++i) {
            uint32_t corners = 0;
            if (!count(corners, kMeshMaxFaceCorners, "face corner count"))
                return false;
            if (corners < 3)
                return fail("a face with fewer than three corners");
            // Creates the face with its corners already in place; the loop below overwrites them
            // one by one.
            std::vector<uint32_t>& f = faces.emplace_back(corners);
            for (uint32_t& c : f) {
                if (!count(c, kMeshMaxVertices, "face index"))
                    return false;
                // Indices are checked against this mesh's own count, before the base is added, so
                // a face cannot reach into the vertices of another mesh.
                if (c >= nv)
                    return fail("a face names a vertex that does not exist");
            }
        }
        std::vector<uint32_t> faceMaterials;
        std::vector<MaterialEntry> materials;
        bool haveList = false;
        for (;;) {
            Token t = lex_.next();
            if (t.kind == Token::kClose)
                break;
            if (t.kind != Token::kWord)
                return fail("unbalanced braces");
            Token open = lex_.next();
            if (open.kind == Token::kWord)
                open = lex_.next();
            if (open.kind != Token::kOpen)
                return fail("'{' was expected after " + t.text);
            if (t.text == "MeshMaterialList") {
                if (haveList)
                    return fail("two material lists");
                haveList = true;
                if (!materialList(nf, faceMaterials, materials, depth + 1))
                    return false;
            } else if (t.text == "MeshTextureCoords") {
                uint32_t n = 0;
                if (!count(n, kMeshMaxVertices, "texture coordinate count"))
                    return false;
                // The writes below go to the slots of this mesh's vertices, so a larger count
                // would leave the range that the resize above provided.
                if (n != nv)
                    return fail("texture coordinates do not match the vertices");
                for (uint32_t i = 0; i < n; ++i)
                    if (!floats(&out_.uvs[(base + i) * 2], 2))
                        return false;
                if (lex_.next().kind != Token::kClose)
                    return fail("bad texture coordinates");
                anyUv_ = true;
            } else if (!skipBody()) {
                return false;
            }
        }
        // Without a list all faces share one default material, white and without texture, so that
        // each triangle still has a valid material index.
        if (!haveList) {
            materials.push_back(MaterialEntry{});
            faceMaterials.assign(nf, 0);
        }
        // Material indices are shifted like vertex indices: behind a mesh with 2 materials,
        // material 0 of this one becomes 2. The limit holds for the merged list.
        const uint32_t firstMaterial = uint32_t(out_.materials.size());
        if (firstMaterial + materials.size() > kMeshMaxMaterials)
            return fail("too many materials");
        for (const MaterialEntry& m : materials) {
            MeshMaterial mm = m.material;
            // The ambient colour is not read from the file; it takes the diffuse one.
            std::memcpy(mm.ambient, mm.diffuse, sizeof mm.ambient);
            out_.materials.push_back(mm);
            out_.textureFiles.push_back(m.texture);
        }
        for (size_t i = 0; i < faces.size(); ++i) {
            const auto& f = faces[i];
            // Cuts the polygon into a fan around its first corner: corners 0 1 2 3 give triangles
            // 0 1 2 and 0 2 3. A face of n corners makes n - 2 triangles.
            for (size_t k = 1; k + 1 < f.size(); ++k) {
                // The face limit alone does not bound the output, since a face of 64 corners makes
                // 62 triangles. The cap of 4194304 counts the triangles of all meshes so far.
                if (out_.triangles.size() >= size_t(kMeshMaxFaces) * 4)
                    return fail("too many triangles");
                out_.triangles.push_back({{uint32_t(base + f[0]), uint32_t(base + f[k]), uint32_t(base + f[k + 1])},
                                          firstMaterial + faceMaterials[i]});
            }
        }
        ++meshes_;
        return true;
    }

    bool materialList(uint32_t faces, std::vector<uint32_t>& faceMaterials, std::vector<MaterialEntry>& materials,
                      int depth)
    {
        uint32_t nm = 0, ni = 0;
        if (!count(nm, kMeshMaxMaterials, "material count") || !count(ni, kMeshMaxFaces, "material index count"))
            return false;
        // At least one index is needed, because the fill below repeats entry ni - 1. More indices
        // than faces would write past faceMaterials.
        if (nm == 0 || ni == 0 || ni > faces)
            return fail("the material list does not fit the faces");
        faceMaterials.resize(faces);
        for (uint32_t i = 0; i < ni; ++i) {
            if (!count(faceMaterials[i], kMeshMaxMaterials, "material index"))
                return false;
            // Checked against the announced count, as the materials come after the indices. The
            // comparison at the end of this method makes that count the true one.
            if (faceMaterials[i] >= nm)
                return fail("a face names a material that does not exist");
        }
        // Faces past the listed ones keep the last material listed.
        for (uint32_t i = ni; i < faces; ++i)
            faceMaterials[i] = faceMaterials[ni - 1];
        for (;;) {
            Token t = lex_.next();
            if (t.kind == Token::kClose)
                break;
            // A bare brace holds a reference, "{ name }". The material is copied from those read
            // so far, so it must be defined earlier in the file than it is used.
            if (t.kind == Token::kOpen) {
                const Token ref = lex_.next();
                if (ref.kind != Token::kWord || lex_.next().kind != Token::kClose)
                    return fail("bad material reference");
                const auto it = named_.find(ref.text);
                if (it == named_.end())
                    return fail("a material reference names no material");
                materials.push_back(it->second);
                continue;
            }
            if (t.kind != Token::kWord)
                return fail("unbalanced braces");
            Token open = lex_.next();
            std::string name;
            if (open.kind == Token::kWord) {
                name = open.text;
                open = lex_.next();
            }
            if (open.kind != Token::kOpen)
                return fail("'{' was expected after " + t.text);
            if (t.text != "Material") {
                if (!skipBody())
                    return false;
                continue;
            }
            MaterialEntry m;
            if (!material(m, depth + 1))
                return false;
            // A named material defined inside a list can be referred to by the lists of later
            // meshes too.
            if (!name.empty())
                named_[name] = m;
            materials.push_back(m);
        }
        // The indices were accepted against nm, so with fewer materials than that they could point
        // past the list.
        if (materials.size() != nm)
            return fail("the material list holds a different number of materials");
        return true;
    }

    Lexer lex_;
    MeshData& out_;
    bool ok_ = true;
    bool anyUv_ = false;
    int meshes_ = 0;
    // Lives as long as the reader, so names are shared by all meshes of the file.
    std::map<std::string, MaterialEntry> named_;
};

void reportMesh(const char* file, const char* why)
{
    debugTrace("Mesh %s not loaded: %s\n", file, why);
    writeLog(gAppWindow, "Mesh %s not loaded: %s\n", file, why);
}

// Packs r, g, b, a floats as alpha, red, green, blue from the top byte down, clamped to 0..1 and
// rounded. {1, 0.5, 0, 1} gives 255, 128, 0 and 255, which is 0xFFFF8000.
uint32_t colourOf(const float c[4])
{
    auto byte = [](float v) { return uint32_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

} // namespace

bool parseXMesh(const std::string& text, MeshData& mesh, std::string& error)
{
    // The size test comes first so that both comparisons have their bytes. The four bytes after
    // each of the two compared marks are not looked at.
    if (text.size() < 16 || text.compare(0, 4, "xof ") != 0 || text.compare(8, 4, "txt ") != 0) {
        error = "not a text model file";
        return false;
    }
    // Parsed into a local and moved out only on success, so the caller's mesh is unchanged after a
    // failure.
    MeshData out;
    Reader reader(text, out);
    if (!reader.run()) {
        error = reader.error;
        return false;
    }
    mesh = std::move(out);
    return true;
}

// Gives the buffer back to the device that made it, so the device must outlive the mesh. A mesh
// without a buffer has nothing to release.
DeviceMesh::~DeviceMesh()
{
    if (device != nullptr && buffer != 0)
        device->releaseVertexBuffer(buffer);
}

HRESULT loadMesh(Display& d, MeshRecord& record, const char* fileName)
{
    // Clears the record before anything can fail. This also destroys the mesh it held, and with
    // that releases its vertex buffer.
    record = MeshRecord{};
    if (fileName == nullptr || d.device == nullptr)
        return E_FAIL;
    const auto bytes = plat::readFile(fileName, kMeshMaxFileBytes);
    MeshData data;
    // Stands as the reason if the file cannot be read; parseXMesh() overwrites it with its own.
    std::string error = "cannot be read";
    if (!bytes || !parseXMesh(std::string(bytes->begin(), bytes->end()), data, error)) {
        reportMesh(fileName, error.c_str());
        return E_FAIL;
    }
    auto mesh = std::make_unique<DeviceMesh>();
    const uint32_t materials = uint32_t(data.materials.size());
    std::vector<MeshVertex> vertices;
    vertices.reserve(data.triangles.size() * 3);
    mesh->subsets.resize(materials);
    // One pass over all triangles for each material puts those of a material side by side.
    // Triangles with materials 0, 1, 0 give subset 0 from vertex 0 with 2 triangles and subset 1
    // from vertex 6 with 1.
    for (uint32_t m = 0; m < materials; ++m) {
        mesh->subsets[m].firstVertex = uint32_t(vertices.size());
        const uint32_t colour = colourOf(data.materials[m].diffuse);
        for (const MeshData::Triangle& t : data.triangles) {
            if (t.material != m)
                continue;
            // Each corner gets a vertex of its own instead of an index, because the colour belongs
            // to the triangle's material and may differ between faces that share a position.
            for (uint32_t v : t.v) {
                const float* p = &data.positions[size_t(v) * 3];
                const float u = data.uvs.empty() ? 0.0f : data.uvs[size_t(v) * 2];
                const float w = data.uvs.empty() ? 0.0f : data.uvs[size_t(v) * 2 + 1];
                vertices.push_back({p[0], p[1], p[2], colour, u, w});
            }
            ++mesh->subsets[m].triangles;
        }
    }
    // Fits 32 bits: the reader's cap of 4194304 triangles makes at most 301989888 bytes.
    const uint32_t bytesNeeded = uint32_t(vertices.size() * sizeof(MeshVertex));
    if (bytesNeeded > 0) {
        // Set before the buffer is made, so that if the lock fails, the destructor run by the
        // early return can release the buffer.
        mesh->device = d.device;
        mesh->buffer = d.device->createVertexBuffer(bytesNeeded);
        uint8_t* target = mesh->buffer != 0 ? d.device->lockVertexBuffer(mesh->buffer, 0, bytesNeeded, true) : nullptr;
        if (target == nullptr) {
            reportMesh(fileName, "no vertex buffer");
            return E_FAIL;
        }
        std::memcpy(target, vertices.data(), bytesNeeded);
        d.device->unlockVertexBuffer(mesh->buffer);
    }
    // The record is filled only once the buffer stands, so a failed load leaves it empty.
    record.materials = data.materials;
    record.materialCount = materials;
    record.meshTextures.assign(materials, nullptr);
    for (uint32_t m = 0; m < materials; ++m) {
        const std::string& file = data.textureFiles[m];
        if (file.empty())
            continue;
        // The name comes from the file: only a plain name inside the meshes folder is taken.
        if (!plat::isPlainFileName(file)) {
            reportMesh(fileName, ("texture name refused: " + file).c_str());
            continue;
        }
        // The texture of a material is the DDS picture of the same stem in the meshes folder.
        std::string path = "GRAPHICS\\MESHES\\" + file;
        // The last four characters are taken for the extension, whatever they are: "tank.bmp"
        // becomes "GRAPHICS\MESHES\tank.DDS".
        path = (path.size() >= 4 ? path.substr(0, path.size() - 4) : path) + ".DDS";
        record.meshTextures[m] = findTexture(d, path.c_str());
    }
    // Handed over last; drawMesh() goes by this pointer to tell whether the record can be drawn.
    record.mesh = std::move(mesh);
    return S_OK;
}

HRESULT drawMesh(Display& d, MeshRecord& record, float offsetX, float offsetY, Texture* textureOverride,
                 uint32_t textureFactor, int32_t subset, const float placement[9])
{
    if (!record.mesh || d.device == nullptr || placement == nullptr)
        return E_FAIL;
    plat::GpuDevice& device = *d.device;
    MatrixStack& stack = d.matrixStack;
    // Everything that can return early stands above this line, so each push meets its pop.
    stack.push();
    // Local operations go in front of the top, so they act on a vertex in the reverse of the call
    // order: scale first, then the mesh's own rotation, then the quarter turn, then the move on
    // the map.
    stack.translateLocal(placement[6] + offsetX, placement[7] + offsetY, placement[8] + 0.1f);
    // A quarter turn about x, which brings the model's y axis onto the map's z axis. Placed
    // between the move and the mesh's own rotation, it lets yaw, pitch and roll work in model
    // space.
    stack.rotateYawPitchRollLocal(0.0f, -float(M_PI) / 2.0f, 0.0f);
    stack.rotateYawPitchRollLocal(placement[3], placement[4], placement[5]);
    stack.scaleLocal(8.0f * placement[0], 8.0f * placement[1], 8.0f * placement[2]);
    device.setTransform(plat::kTransformWorld, stack.top().data());
    device.setRenderState(plat::kRsTextureFactor, textureFactor);
    const DeviceMesh& mesh = *record.mesh;
    const int32_t count = int32_t(mesh.subsets.size());
    // A negative subset means the range 0 to count - 1. A subset past the end draws nothing,
    // because the loop also tests against count, and the call still returns S_OK.
    const int32_t first = subset < 0 ? 0 : subset;
    const int32_t last = subset < 0 ? count - 1 : subset;
    for (int32_t i = first; i <= last && i < count; ++i) {
        Texture* t = textureOverride != nullptr ? textureOverride
                                                : (size_t(i) < record.meshTextures.size() ? record.meshTextures[i] : nullptr);
        // A texture whose device id is 0 is restored first; the id must be read after that, since
        // restoring may set it.
        if (t != nullptr && t->texture == 0)
            Texture::restore(t);
        const plat::TextureId id = t != nullptr ? t->texture : 0;
        // stageTexture mirrors what is bound, so the device is called only on a change, and the
        // mirror must be updated with each call. A pending screen batch is flushed before the
        // binding changes.
        if (d.stageTexture[0] != id) {
            if (d.screenBatch.pending)
                flushScreenBatch(d);
            device.setTexture(0, id);
            d.stageTexture[0] = id;
        }
        // Meshes use a single texture, so one left on the second stage by earlier drawing is taken
        // off.
        if (d.stageTexture[1] != 0) {
            device.setTexture(1, 0);
            d.stageTexture[1] = 0;
        }
        const DeviceMesh::Subset& s = mesh.subsets[size_t(i)];
        if (s.triangles > 0)
            device.drawTriangles(mesh.buffer, kFvfMesh, sizeof(MeshVertex), s.firstVertex, s.triangles);
    }
    // Puts the stack back, but the device keeps the mesh's matrix as its world transform until it
    // is set again, as begin2D() does.
    stack.pop();
    return S_OK;
}

HRESULT setMapWorldTransform(Display& d, float x, float y, float z, float pitch, bool keepTarget,
                             uint32_t clearColour)
{
    if (d.device == nullptr)
        return E_FAIL;
    d.device->clearTargets(!keepTarget, true, clearColour);
    // With row vectors the rotation acts first, so the offset is applied along unrotated axes.
    d.mapWorldMatrix = Matrix::rotationYawPitchRoll(0.0f, pitch, 0.0f) * Matrix::translation(-x, -y, z);
    d.device->setTransform(plat::kTransformWorld, d.mapWorldMatrix.data());
    // Replaces only the top entry. Meshes drawn afterwards are placed relative to it, as
    // drawMesh() pushes a copy.
    d.matrixStack.loadMatrix(d.mapWorldMatrix);
    return S_OK;
}

void end2D(Display& d)
{
    if (d.device == nullptr)
        return;
    // Queued sprites go out first, while the device still has the flat drawing states they were
    // queued under.
    if (d.spriteBatch.pending)
        flushSpriteBatch(d);
    d.blocks[kBlockBase].apply(*d.device);
    d.blocks[kBlockTextureFactor].apply(*d.device);
    // Set after the state blocks, so that the depth test is on whatever they contain.
    d.device->setRenderState(plat::kRsZEnable, 1);
}

void begin2D(Display& d)
{
    if (d.device == nullptr)
        return;
    if (d.spriteBatch.pending)
        flushSpriteBatch(d);
    d.device->setRenderState(plat::kRsZEnable, 0);
    d.blocks[kBlockTextured].apply(*d.device);
    // Takes the map's matrix from the stack again, because drawMesh() leaves its own on the
    // device.
    d.device->setTransform(plat::kTransformWorld, d.matrixStack.top().data());
}
