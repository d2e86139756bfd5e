/*
 * Parses a CSV of numbers under one header line into columns of doubles, reporting faults by row
 * and column instead of stopping at the first. Load splits lines with Cells, checks the header
 * names, then the width and numbers of each row, and returns a table only when no fault was
 * counted. Find turns a name into an index that fits both names and columns.
 */
#include "app/TelemetryCsv.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace app {
namespace {

constexpr int kMostFaults = 10;  // a wholly wrong file says so in a screenful

// The views point into the line's own buffer, so they last only until it is read over. There is no
// quoting: "a,,b" gives three cells, "a," gives two, and an empty line gives one empty cell.
std::vector<std::string_view> Cells(std::string_view line) {
    std::vector<std::string_view> cells;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        cells.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return cells;
        start = comma + 1;
    }
}

}  // namespace

std::optional<std::size_t> TelemetryCsv::Find(const std::string& name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return static_cast<std::size_t>(it - names.begin());
}

std::optional<TelemetryCsv> TelemetryCsv::Load(const std::filesystem::path& path,
                                               std::vector<std::string>& errors) {
    const std::string where = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(where + ": cannot read");
        return std::nullopt;
    }
    TelemetryCsv csv;
    std::string line;
    int faults = 0;
    // Faults past the limit are still counted, since the count decides failure and the closing
    // message: 13 faults give ten messages and "3 more faults".
    auto fault = [&](int row, std::size_t column, const std::string& what) {
        if (++faults <= kMostFaults) errors.push_back(fmt::format("{}:{}:{}: {}", where, row, column, what));
    };
    if (!std::getline(in, line) || line.empty() || line == "\r") {
        errors.push_back(where + ": empty, expected a header of column names");
        return std::nullopt;
    }
    // The binary stream keeps the '\r' of a CRLF ending, which would otherwise become part of the
    // last name.
    if (line.back() == '\r') line.pop_back();
    // Counted in bytes from 1: in "t,x" the name x is reported at column 3.
    std::size_t offset = 1;
    for (std::string_view name : Cells(line)) {
        if (name.empty())
            fault(1, offset, "empty column name");
        else if (std::find(csv.names.begin(), csv.names.end(), name) != csv.names.end())
            fault(1, offset, fmt::format("column '{}' named twice", name));
        // A faulty name is kept too, so the rows are still checked against the full header width.
        csv.names.emplace_back(name);
        offset += name.size() + 1;
    }
    csv.columns.resize(csv.names.size());
    for (int row = 2; std::getline(in, line); ++row) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string_view> cells = Cells(line);
        if (cells.size() != csv.names.size()) {
            fault(row, 1, fmt::format("{} cells, the header names {}", cells.size(), csv.names.size()));
            continue;
        }
        offset = 1;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string_view cell = cells[c];
            double value = 0;
            // from_chars stops at the first character it cannot use, so the end must be compared
            // too: "1.5x" stops before the x and is refused.
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
            if (ec != std::errc() || end != cell.data() + cell.size() || cell.empty())
                fault(row, offset, fmt::format("{}: '{}' is not a number", csv.names[c], cell));
            csv.columns[c].push_back(value);
            offset += cell.size() + 1;
        }
    }
    if (faults > kMostFaults)
        errors.push_back(fmt::format("{}: {} more faults", where, faults - kMostFaults));
    if (faults) return std::nullopt;
    if (csv.Rows() == 0) {
        errors.push_back(where + ": no rows under the header");
        return std::nullopt;
    }
    return csv;
}

}  // namespace app
