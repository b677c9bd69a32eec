// The loader's callbacks (relative files only, images kept encoded), the accessor's element
// reader over its view and buffer with every bound checked, and the images' decoding.
#include "ds/import/gltfread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/filebytes.h"
#include "core/readpng.h"

namespace tavrik::ds
{

namespace
{

namespace fs = std::filesystem;

// A file's or data URI's bytes are kept as they are; a buffer view's are read by readimage,
// with its bounds checked (the loader hands them over without).
bool keepencoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                 const unsigned char* bytes, int size, void*)
{
    // An image in a buffer view leaves `image` empty, and readimage fetches its bytes through the
    // view.
    if (image->bufferView < 0 && size > 0) image->image.assign(bytes, bytes + size);
    image->as_is = true;
    // Success whatever the bytes hold, so a picture that cannot be decoded fails only when
    // readimage asks for it, not the whole load.
    return true;
}

// Paths are not expanded, so the tests below see the name just as the loader built it.
std::string samepath(const std::string& path, void*)
{
    return path;
}

// Only names below the document's folder, or beside it by a relative path, are read.
bool relative(const std::string& path, const std::string& folder)
{
    // The minimum keeps substr from throwing when the path is shorter than the folder.
    const std::string rest = path.substr(std::min(path.size(), folder.size()));
    // With the folder "models/", "models/tex/a.png" leaves "tex/a.png" and passes, while "models/"
    // alone leaves nothing and fails. The folder must end in a slash, which readgltf sees to.
    return path.compare(0, folder.size(), folder) == 0 && !rest.empty() &&
           !fs::path(rest).is_absolute();
}

// Handed to the callbacks as their untyped user data; it lives in readgltf for the length of the
// load.
struct fsdata {
    std::string folder;
    std::vector<std::string>* read; // the files read, when asked for
};

bool exists(const std::string& path, void* data)
{
    // With an error code the file test returns false on failure instead of throwing through the
    // loader.
    std::error_code ec;
    return relative(path, static_cast<fsdata*>(data)->folder) && fs::is_regular_file(path, ec);
}

bool readwhole(std::vector<unsigned char>* out, std::string* error, const std::string& path,
               void* data)
{
    if (!relative(path, static_cast<fsdata*>(data)->folder)) {
        if (error) *error += "only files named relative to the glTF file are read: " + path;
        return false;
    }
    core::result<std::vector<std::uint8_t>> bytes = core::readfile(path);
    if (!bytes) {
        if (error) *error += path + " cannot be read: " + bytes.error().text;
        return false;
    }
    auto* d = static_cast<fsdata*>(data);
    // Noted only once the read has succeeded, so the list holds no file that was merely tried.
    if (d->read) d->read->push_back(path);
    *out = std::move(*bytes);
    return true;
}

// The loader's callback set has a place for writing; reading needs none, so it refuses.
bool writenothing(std::string*, const std::string&, const std::vector<unsigned char>&, void*)
{
    return false;
}

// The first line of the loader's message.
std::string firstline(const std::string& text)
{
    // Without a line break `end` is npos, and substr takes the whole text.
    const std::size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    // An empty first line would leave the user without a reason, so a general one takes its place.
    return line.empty() ? "it is no glTF document tinygltf reads" : line;
}

// tinygltf gives -1 for a type it does not know, which matches no count a caller asks for.
int componentsof(int type)
{
    return tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type));
}

// tinygltf knows an 8-byte double, but glTF accessors have no such type; size 0 makes
// readcomponents refuse it, like the -1 of an unknown type.
int componentsize(int type)
{
    return type == TINYGLTF_COMPONENT_TYPE_DOUBLE
               ? 0
               : tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(type));
}

// One component at `at` as a double, the glTF's normalisation applied.
double component(const std::uint8_t* at, int type, bool normalized)
{
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float v;
        // Copied byte by byte because the address in the buffer need not be aligned for a float.
        std::memcpy(&v, at, 4);
        return v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? at[0] / 255.0 : at[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const double v = static_cast<std::int8_t>(at[0]);
        // -128 / 127 lies just below -1, so glTF has it clamped; -127 and -128 both give -1.
        return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        // The low byte comes first, whatever the host's order: 34 12 reads as 0x1234, or 4660.
        const double v = at[0] | at[1] << 8;
        return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        // The cast brings the sign back: FF FF is 65535 as an int and -1 as 16 bits.
        const double v = static_cast<std::int16_t>(at[0] | at[1] << 8);
        return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        // The top byte is widened as unsigned before the shift, as a value of 0x80 or more would
        // not fit a signed int. The whole 32-bit range is exact in a double.
        return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    default:
        return 0;
    }
}

// The first of `count` elements of `size` bytes, `stride` apart (0: the view's, or packed),
// from `offset` in view `view`; none when they do not all lie in the view and the view in its
// buffer.
const std::uint8_t* elements(const tinygltf::Model& g, int view, std::size_t offset,
                             std::size_t count, std::size_t size, std::size_t& stride)
{
    if (view < 0 || std::size_t(view) >= g.bufferViews.size()) return nullptr;
    const tinygltf::BufferView& v = g.bufferViews[std::size_t(view)];
    if (v.buffer < 0 || std::size_t(v.buffer) >= g.buffers.size()) return nullptr;
    const std::vector<unsigned char>& data = g.buffers[std::size_t(v.buffer)].data;
    // Subtracting after the first test avoids a sum that could wrap: in a buffer of 100 bytes,
    // offset 90 leaves 10, so a length of 20 is refused.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) return nullptr;
    // The caller gets the chosen stride back through the reference and must step by it.
    if (stride == 0) stride = v.byteStride ? v.byteStride : size;
    // The offset is tested here so that the subtractions below cannot go under zero.
    if (stride < size || offset > v.byteLength) return nullptr;
    // No elements need no room. Otherwise the first must fit, then the rest by stride: 40 bytes
    // with size 12 and stride 16 give (40 - 12) / 16 = 1 more, so two fit and a count of 3 is
    // refused.
    if (count > 0) {
        if (size > v.byteLength - offset) return nullptr;
        // room for the elements after the first
        if (count - 1 > (v.byteLength - offset - size) / stride) return nullptr;
    }
    // Points into the model's own buffer, so it holds only while that buffer is left as it is.
    return data.data() + v.byteOffset + offset;
}

// The accessor's components as doubles, sparse values applied.
core::result<std::vector<double>> readcomponents(const tinygltf::Model& g, int accessor,
                                                 int components)
{
    if (accessor < 0 || std::size_t(accessor) >= g.accessors.size())
        return core::failure("accessor " + std::to_string(accessor) + " does not exist");
    const tinygltf::Accessor& a = g.accessors[std::size_t(accessor)];
    const std::string name = "accessor " + std::to_string(accessor);
    // Checked before any size is worked out, so `components` can stand for the accessor's own
    // count from here on.
    if (componentsof(a.type) != components)
        return core::failure(name + " has " + std::to_string(componentsof(a.type)) +
                             " components where " + std::to_string(components) + " belong");
    const int size = componentsize(a.componentType);
    if (size <= 0) return core::failure(name + " has no component type glTF knows");
    const std::size_t element = std::size_t(size) * std::size_t(components);
    std::size_t stride = 0;
    // An accessor without a view is allowed: it starts as zeros, which the sparse values may then
    // replace. Only a view that is named but does not fit is an error.
    const std::uint8_t* at = a.bufferView >= 0
                                 ? elements(g, a.bufferView, a.byteOffset, a.count, element, stride)
                                 : nullptr;
    if (a.bufferView >= 0 && !at) return core::failure(name + " does not lie in its buffer");
    // With a view the buffer's size limits the count; without one nothing does, so it is capped at
    // 16777216 before memory is taken.
    if (a.bufferView < 0 && a.count > (std::size_t(1) << 24))
        return core::failure(name + " holds more elements than a model draws");
    std::vector<double> out(a.count * std::size_t(components), 0.0);
    for (std::size_t i = 0; at && i < a.count; ++i)
        for (int c = 0; c < components; ++c)
            out[i * std::size_t(components) + std::size_t(c)] =
                component(at + i * stride + std::size_t(c * size), a.componentType, a.normalized);
    // Run at the end of both paths, after any sparse values, so it judges the final numbers. It
    // moves `out` away and can be called only once.
    auto finite = [&] {
        if (std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }))
            return core::result<std::vector<double>>(std::move(out));
        return core::result<std::vector<double>>(
            core::failure(name + " holds a number that is not finite"));
    };
    if (!a.sparse.isSparse) return finite();
    // A negative count or offset is taken as 0, since the cast to an unsigned size would make it
    // huge.
    const std::size_t n = std::size_t(std::max(a.sparse.count, 0));
    const int isize = componentsize(a.sparse.indices.componentType);
    std::size_t istride = 0, vstride = 0;
    const std::uint8_t* indices =
        isize > 0 ? elements(g, a.sparse.indices.bufferView,
                             std::size_t(std::max(a.sparse.indices.byteOffset, 0)), n,
                             std::size_t(isize), istride)
                  : nullptr;
    const std::uint8_t* values =
        elements(g, a.sparse.values.bufferView,
                 std::size_t(std::max(a.sparse.values.byteOffset, 0)), n, element, vstride);
    if (!indices || !values)
        return core::failure(name + ": its sparse values do not lie in their buffers");
    for (std::size_t k = 0; k < n; ++k) {
        const double i = component(indices + k * istride, a.sparse.indices.componentType, false);
        // Written as a negation so that a NaN fails too. With a count of 10, index 9 is the last
        // allowed.
        if (!(i >= 0 && i < double(a.count)))
            return core::failure(name + ": a sparse index passes its count");
        // Replaces all components of that element; if an index comes twice, the later value stays.
        for (int c = 0; c < components; ++c)
            out[std::size_t(i) * std::size_t(components) + std::size_t(c)] = component(
                values + k * vstride + std::size_t(c * size), a.componentType, a.normalized);
    }
    return finite();
}

} // namespace

core::result<tinygltf::Model> readgltf(std::span<const std::uint8_t> bytes, bool binary,
                                       const std::string& folder, std::vector<std::string>* read)
{
    tinygltf::TinyGLTF loader;
    // An empty folder means the current one, and `relative` needs a prefix it can compare.
    fsdata data{folder.empty() ? std::string("./") : folder, read};
    // Without the closing slash, the folder "models" would also match a path that begins with
    // "models2/".
    if (data.folder.back() != '/') data.folder += '/';
    // The loader keeps the address of `data`, which therefore must outlive both load calls below.
    loader.SetFsCallbacks({&exists, &samepath, &readwhole, &writenothing, &data});
    loader.SetImageLoader(&keepencoded, nullptr);
    // Fills the nodes' and scenes' extras_json_string, the text that tavrikextras parses; without
    // it no extras would be found.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    tinygltf::Model g;
    std::string error, warning;
    // Tested before the casts to a 32-bit length below, which would cut a larger size short.
    if (bytes.size() > 0xFFFFFFFFu) return core::failure("it is larger than a glTF file can be");
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&g, &error, &warning, bytes.data(),
                                             static_cast<unsigned>(bytes.size()), data.folder)
               : loader.LoadASCIIFromString(&g, &error, &warning,
                                            reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), data.folder);
    if (!ok) return core::failure(firstline(error));
    return g;
}

// Goes through doubles, so that normalised integers are divided at full precision and rounded to
// float once.
core::result<std::vector<float>> readfloats(const tinygltf::Model& g, int accessor, int components)
{
    core::result<std::vector<double>> d = readcomponents(g, accessor, components);
    if (!d) return d.error();
    return std::vector<float>(d->begin(), d->end());
}

core::result<std::vector<std::uint32_t>> readintegers(const tinygltf::Model& g, int accessor,
                                                      int components)
{
    // The type is tested here because readcomponents turns everything into doubles and the
    // difference is lost. An accessor that does not exist passes on, and readcomponents reports
    // it.
    if (accessor >= 0 && std::size_t(accessor) < g.accessors.size()) {
        const tinygltf::Accessor& a = g.accessors[std::size_t(accessor)];
        if ((a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
             a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
             a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) ||
            a.normalized)
            return core::failure("accessor " + std::to_string(accessor) +
                                 " holds no unsigned integers");
    }
    core::result<std::vector<double>> d = readcomponents(g, accessor, components);
    if (!d) return d.error();
    std::vector<std::uint32_t> out(d->size());
    // Exact, since the type test leaves only whole numbers from 0 to 4294967295.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::uint32_t((*d)[i]);
    return out;
}

core::result<core::image> readimage(const tinygltf::Model& g, int index)
{
    if (index < 0 || std::size_t(index) >= g.images.size())
        return core::failure("image " + std::to_string(index) + " does not exist");
    const tinygltf::Image& img = g.images[std::size_t(index)];
    std::vector<std::uint8_t> bytes = img.image;
    if (img.bufferView >= 0) {
        // Set to 1 rather than 0 so that elements does not take over the view's stride: an encoded
        // image is one unbroken run of bytes.
        std::size_t stride = 1;
        const tinygltf::BufferView* v = std::size_t(img.bufferView) < g.bufferViews.size()
                                            ? &g.bufferViews[std::size_t(img.bufferView)]
                                            : nullptr;
        const std::uint8_t* at =
            v ? elements(g, img.bufferView, 0, v->byteLength, 1, stride) : nullptr;
        if (!at)
            return core::failure("image " + std::to_string(index) + " does not lie in its buffer");
        bytes.assign(at, at + v->byteLength);
    }
    static const std::uint8_t pngmagic[] = {0x89, 'P', 'N', 'G'};
    // The bytes decide, not the declared type or the file's name. A PNG that fails here is
    // reported at once and not tried with the other decoder.
    if (bytes.size() >= 4 && std::equal(pngmagic, pngmagic + 4, bytes.begin())) {
        core::result<core::image> png = core::readpngbytes(bytes);
        if (!png) return core::failure("image " + std::to_string(index) + ": " + png.error().text);
        return png;
    }
    tinygltf::Image decoded;
    std::string error, warning;
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF ||
        !tinygltf::LoadImageData(&decoded, index, &error, &warning, 4, 4, bytes.data(),
                                 int(bytes.size()), nullptr) ||
        decoded.bits != 8 || decoded.component != 4 || decoded.width <= 0 || decoded.height <= 0 ||
        decoded.width > core::maxpngside || decoded.height > core::maxpngside ||
        decoded.image.size() != std::size_t(decoded.width) * std::size_t(decoded.height) * 4)
        return core::failure("image " + std::to_string(index) + " is no picture it can read");
    core::image out;
    out.width = decoded.width;
    out.height = decoded.height;
    // One texel for each four bytes. The size was checked against width times height above, so the
    // copy fills the texels exactly: 4 by 4 is 64 bytes and 16 texels.
    out.texels.resize(decoded.image.size() / 4);
    std::memcpy(out.texels.data(), decoded.image.data(), decoded.image.size());
    return out;
}

// Gives null for no text, text that does not parse, and extras without a "tavrik" object alike;
// readnodes takes null to mean a node the export did not mark.
nlohmann::json tavrikextras(const std::string& extrasjson)
{
    if (extrasjson.empty()) return nullptr;
    // The last argument turns exceptions off: bad text gives a discarded value, which is no object
    // and fails the next test.
    nlohmann::json j = nlohmann::json::parse(extrasjson, nullptr, false);
    if (!j.is_object() || !j.contains("tavrik") || !j["tavrik"].is_object()) return nullptr;
    return j["tavrik"];
}

// Safe to call on null extras, which give `otherwise`. A number written as 2.0 is no integer to
// the parser and gives `otherwise` too.
int extrasint(const nlohmann::json& j, const char* key, int otherwise)
{
    return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<int>()
                                                                          : otherwise;
}

// Takes only true and false; a 0 or 1 counts as absent.
bool extrasflag(const nlohmann::json& j, const char* key, bool otherwise)
{
    return j.is_object() && j.contains(key) && j[key].is_boolean() ? j[key].get<bool>() : otherwise;
}

// A missing key and an empty text look the same to the caller, so an empty "part" makes a node no
// part.
std::string extrastext(const nlohmann::json& j, const char* key)
{
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

} // namespace tavrik::ds
