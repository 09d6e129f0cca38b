// The per-user registration file: registry-like keys with named text values, kept as text.
//
//   ; comment
//   [CLSID\{5B1E0F3A-2C47-4D8E-9A61-3F0C72B41E02}\InprocServer32]
//   @=/opt/quillon/bin/libarmat.so
//   ThreadingModel=Apartment
//
// A key is a bracketed path with "\" between its parts; "@" names the key's default value.
// Key paths and value names compare without regard to ASCII case, as registry keys do.
// In values, "\\" stands for a backslash and "\n" for a line feed. The file lives at
// $ARMAT_REGISTRY when that is set, else at ${XDG_CONFIG_HOME:-~/.config}/Armat/registry,
// and is replaced through a temporary file and a rename, so readers never see half of it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "armat/Com.h"

namespace armat {

// "{5B1E0F3A-2C47-4D8E-9A61-3F0C72B41E02}": the registry's spelling of an identifier.
inline std::string GuidToString(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1],
                  g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

class RegistryFile {
public:
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, std::string>> values;  // name ("" = default), value
    };

    // Where the registration file lives for this user.
    static std::filesystem::path DefaultPath() {
        if (const char* p = std::getenv("ARMAT_REGISTRY"); p && *p) return p;
        std::filesystem::path base;
        if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
            base = x;
        } else if (const char* h = std::getenv("HOME"); h && *h) {
            base = std::filesystem::path(h) / ".config";
        } else {
            base = ".config";
        }
        return base / "Armat" / "registry";
    }

    // Parses text; on a malformed line returns nothing and sets error to its description.
    static std::optional<RegistryFile> Parse(std::string_view text, std::string* error) {
        RegistryFile file;
        Key* current = nullptr;
        std::size_t lineNo = 0;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
                current = &file.CreateKey(std::string(line.substr(1, line.size() - 2)));
                continue;
            }
            const std::size_t eq = line.find('=');
            if (current && eq != std::string_view::npos && eq > 0) {
                std::string name(line.substr(0, eq));
                if (name == "@") name.clear();
                SetIn(*current, name, Unescape(line.substr(eq + 1)));
                continue;
            }
            if (error) *error = "line " + std::to_string(lineNo) + " is not a key or a value";
            return std::nullopt;
        }
        return file;
    }

    // Reads the file; a missing file is an empty registry. Fails on unreadable or
    // malformed files, with the reason in error.
    static std::optional<RegistryFile> Load(const std::filesystem::path& path, std::string* error) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return RegistryFile();
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            if (error) *error = "cannot read " + path.string();
            return std::nullopt;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string why;
        auto parsed = Parse(ss.str(), &why);
        if (!parsed && error) *error = path.string() + ": " + why;
        return parsed;
    }

    std::string Serialize() const {
        std::string out =
            "; Armat class registration. Written by the component; keep the format.\n";
        for (const Key& k : keys_) {
            out += "\n[" + k.path + "]\n";
            for (const auto& [name, value] : k.values)
                out += (name.empty() ? std::string("@") : name) + "=" + Escape(value) + "\n";
        }
        return out;
    }

    // Writes the whole file through a temporary file beside it and a rename.
    bool Save(const std::filesystem::path& path, std::string* error) const {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        std::string tmpl = path.string() + ".XXXXXX";
        const int fd = ::mkstemp(tmpl.data());
        if (fd < 0) {
            if (error) *error = "cannot create a file beside " + path.string();
            return false;
        }
        const std::string text = Serialize();
        std::size_t done = 0;
        bool ok = true;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (ok) ok = std::rename(tmpl.c_str(), path.c_str()) == 0;
        if (!ok) {
            ::unlink(tmpl.c_str());
            if (error) *error = "cannot write " + path.string();
        }
        return ok;
    }

    const std::vector<Key>& Keys() const { return keys_; }

    const Key* FindKey(std::string_view path) const {
        for (const Key& k : keys_)
            if (EqualsNoCase(k.path, path)) return &k;
        return nullptr;
    }

    // The value, or nothing when the key or the value is absent.
    std::optional<std::string> GetValue(std::string_view path, std::string_view name = {}) const {
        if (const Key* k = FindKey(path))
            for (const auto& [n, v] : k->values)
                if (EqualsNoCase(n, name)) return v;
        return std::nullopt;
    }

    Key& CreateKey(std::string path) {
        for (Key& k : keys_)
            if (EqualsNoCase(k.path, path)) return k;
        keys_.push_back(Key{std::move(path), {}});
        return keys_.back();
    }

    void SetValue(const std::string& path, const std::string& name, std::string value) {
        SetIn(CreateKey(path), name, std::move(value));
    }

    // Removes the key and every key below it.
    void DeleteTree(std::string_view path) {
        std::erase_if(keys_, [&](const Key& k) {
            return EqualsNoCase(k.path, path) ||
                   (k.path.size() > path.size() && k.path[path.size()] == '\\' &&
                    EqualsNoCase(std::string_view(k.path).substr(0, path.size()), path));
        });
    }

private:
    static void SetIn(Key& key, const std::string& name, std::string value) {
        for (auto& [n, v] : key.values) {
            if (EqualsNoCase(n, name)) {
                v = std::move(value);
                return;
            }
        }
        key.values.emplace_back(name, std::move(value));
    }

    static std::string Escape(std::string_view v) {
        std::string out;
        for (char c : v) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
        return out;
    }

    static std::string Unescape(std::string_view v) {
        std::string out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) {
                const char n = v[++i];
                out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
            } else {
                out += v[i];
            }
        }
        return out;
    }

    std::vector<Key> keys_;
};

}  // namespace armat
