// embed_table: writes the embedded file table as a C++ source.
//
//   embed_table OUT.cpp FILE...
//
// Each FILE becomes one entry named by its base name. Text files (.glsl, .txt) are
// stored with CR LF line ends (a lone LF becomes CR LF, existing CR LF pairs stay);
// every other file is stored byte for byte. Entries are sorted by name without regard
// to case; duplicate names are an error. Exits 1 with a message on any failure.
//
// A GLSL line of the form `#include "PATH"` is replaced by the text of that file (PATH
// relative to the including file, e.g. "parts/structure_terrain.glsl"; expanded the same
// way in turn). This is how
// several program sources share code without the table gaining a name: the GL compiler
// never sees the directive, and each entry stays a complete program source. A missing
// part, or parts that include each other in a circle, stop the build.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    std::string bytes;
};

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::string toCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

bool readFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The quoted path of an include line (leading blanks allowed), or "" for any other line.
std::string includedPath(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    const std::string directive = "#include \"";
    if (start == std::string::npos || line.compare(start, directive.size(), directive) != 0) return "";
    const size_t open = start + directive.size();
    const size_t close = line.find('"', open);
    return close == std::string::npos ? "" : line.substr(open, close - open);
}

// `text` (read from `path`) with every include line replaced by the expanded part.
bool expandIncludes(const std::string& path, const std::string& text, int depth, std::string* out) {
    constexpr int kMaxDepth = 8;  // deeper than any real nesting: a circle of includes
    if (depth > kMaxDepth) {
        std::fprintf(stderr, "embed_table: includes nest too deep at %s\n", path.c_str());
        return false;
    }
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(begin, end - begin);
        const std::string part = includedPath(line);
        if (part.empty()) {
            *out += line;
        } else {
            const std::string partPath = directoryOf(path) + part;
            std::string partText;
            if (!readFile(partPath, &partText)) {
                std::fprintf(stderr, "embed_table: %s includes %s, which cannot be read\n", path.c_str(),
                             partPath.c_str());
                return false;
            }
            if (!partText.empty() && partText.back() != '\n') partText += '\n';
            if (!expandIncludes(partPath, partText, depth + 1, out)) return false;
        }
        begin = end;
    }
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: embed_table OUT.cpp FILE...\n");
        return 1;
    }
    std::vector<Entry> entries;
    for (int i = 2; i < argc; ++i) {
        Entry entry{baseName(argv[i]), ""};
        std::string bytes;
        if (!readFile(argv[i], &bytes)) {
            std::fprintf(stderr, "embed_table: cannot read %s\n", argv[i]);
            return 1;
        }
        const bool glsl = endsWith(entry.name, ".glsl");
        if (!glsl) entry.bytes = bytes;
        if (glsl && !expandIncludes(argv[i], bytes, 0, &entry.bytes)) return 1;
        if (glsl || endsWith(entry.name, ".txt")) entry.bytes = toCrLf(entry.bytes);
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return lower(a.name) < lower(b.name); });
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].name == entries[i - 1].name) {
            std::fprintf(stderr, "embed_table: two files are named %s\n", entries[i].name.c_str());
            return 1;
        }
    }

    std::string out = "// Generated by tools/embed_table from resources/. Do not edit.\n"
                      "#include \"resources/embedded.h\"\n\nnamespace {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        out += "const unsigned char kFile" + std::to_string(i) + "[] = {";
        const std::string& b = entries[i].bytes;
        for (size_t j = 0; j < b.size(); ++j) {
            if (j % 24 == 0) out += "\n";
            out += std::to_string(static_cast<unsigned char>(b[j])) + ",";
        }
        if (b.empty()) out += "0";  // arrays need one element; the size below stays 0
        out += "};\n";
    }
    out += "}  // namespace\n\nconst EmbeddedFile embeddedFiles[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        out += "    {\"" + entries[i].name + "\", kFile" + std::to_string(i) + ", " +
               std::to_string(entries[i].bytes.size()) + "},\n";
    }
    if (entries.empty()) out += "    {\"\", nullptr, 0},\n";
    out += "};\nconst int embeddedFileCount = " + std::to_string(entries.size()) + ";\n";

    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    if (!file) {
        std::fprintf(stderr, "embed_table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
