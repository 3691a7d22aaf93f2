/* gauge_zip.cpp: the simmer's zip, entry by entry. */
#include "pack/gauge_zip.h"
#include "pack/sha256.h"

// Builds the entries of a gauge zip in memory, names and bytes, without writing an archive.
// gauge_zip_entries adds the modules and their catalogues first, then the README, whose listing
// needs their names, and last the checksums, which need the finished README. filled_readme puts
// the fields in and crlf_text then evens out the line ends. docs_folder_of stands apart and
// derives a folder name from a zip's path.
std::string crlf_text(const std::string &text)
{
    std::string out;
    for (size_t k = 0; k < text.size(); k++) {
        // The CR of a CR LF pair is dropped and its LF then writes both, so text already in CR LF
        // comes out unchanged; a lone CR counts as a line end too.
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            continue;
        if (text[k] == '\n' || text[k] == '\r')
            out += "\r\n";
        else
            out += text[k];
    }
    return out;
}

std::string docs_folder_of(const std::string &zip_path, const std::string &version)
{
    size_t slash = zip_path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? zip_path : zip_path.substr(slash + 1);
    // The size test leaves at least one character, so a file named just ".zip" keeps its name.
    if (name.size() > 4 && (name.substr(name.size() - 4) == ".zip" || name.substr(name.size() - 4) == ".ZIP"))
        name.resize(name.size() - 4);
    std::string tail = "-" + version;
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        name.resize(name.size() - tail.size());
    return name;
}

static std::string windows_path(std::string path)
{
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

/* The template with its fields filled in. */
static std::string filled_readme(const std::string &text,
                                 const std::vector<std::pair<std::string, std::string>> &fields)
{
    std::string out;
    size_t k = 0;
    while (k < text.size()) {
        size_t at = text.find('@', k);
        if (at == std::string::npos) {
            out += text.substr(k);
            break;
        }
        out += text.substr(k, at - k);
        size_t end = at + 1;
        while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || text[end] == '_'))
            end++;
        // Without a capital or '_' and a closing '@' this is plain text: one '@' is copied and the
        // scan resumes right behind it, so "a@b" stays as it is.
        if (end == at + 1 || end >= text.size() || text[end] != '@') {
            out += '@';
            k = at + 1;
            continue;
        }
        std::string field = text.substr(at, end - at + 1);
        const std::string *value = nullptr;
        for (const auto &f : fields)
            if (f.first == field)
                value = &f.second;
        if (!value) {
            std::string known;
            for (const auto &f : fields)
                known += (known.empty() ? "" : ", ") + f.first;
            throw HostError("the README template has the field " + field + ", which pack does not fill (" + known + ")",
                            EXIT_USAGE);
        }
        // The value goes straight to out and is not scanned again, so an '@' in a file name cannot
        // be taken for a field.
        out += *value;
        k = end + 1;
    }
    return out;
}

std::vector<ZipEntry> gauge_zip_entries(const GaugeZipInput &input)
{
    std::vector<ZipEntry> files;
    for (const PackedModule &m : input.modules) {
        files.push_back({"Gauges/" + m.file_name, m.bytes});
        // The last four characters are cut unchecked, so file_name must end in an extension of
        // that length: x.gau gives x.vars.
        if (m.has_vars)
            files.push_back({"Gauges/" + m.file_name.substr(0, m.file_name.size() - 4) + ".vars", m.vars_bytes});
    }
    std::string docs = "Docs/" + input.docs_folder + "/";
    std::string listing;
    for (const ZipEntry &f : files)
        listing += "  " + windows_path(f.name) + "\n";
    listing += "  " + windows_path(docs) + "README.TXT\n";
    listing += "  " + windows_path(docs) + "SHA256SUMS";
    // Fields are filled before the line ends are converted, so that the listing's own LFs become
    // CR LF as well.
    std::string readme =
        crlf_text(filled_readme(input.readme_template, {
                                                           {"@VERSION@", input.version                            },
                                                           {"@DOCS@",    windows_path("Docs/" + input.docs_folder)},
                                                           {"@FILES@",   listing                                  },
    }));
    files.push_back({docs + "README.TXT", readme});
    // The sums cover the README but not SHA256SUMS itself, which cannot contain its own digest and
    // so is added after the loop.
    std::string sums;
    for (const ZipEntry &f : files)
        sums += sha256_hex(f.bytes) + "  " + f.name + "\n";
    files.push_back({docs + "SHA256SUMS", sums});
    return files;
}
