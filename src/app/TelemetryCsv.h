#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A telemetry CSV read back: a header of column names, then rows of numbers.
struct TelemetryCsv {
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;  // columns[c][row]

    std::size_t Rows() const { return columns.empty() ? 0 : columns.front().size(); }
    // The column's index, or none.
    std::optional<std::size_t> Find(const std::string& name) const;

    // Reads a whole file; none when it cannot, with one "path:line:column: what" per fault (at
    // most a few, the rest counted).
    static std::optional<TelemetryCsv> Load(const std::filesystem::path& path,
                                            std::vector<std::string>& errors);
};

}  // namespace app
