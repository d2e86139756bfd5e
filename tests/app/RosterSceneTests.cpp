#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunZorvan.h"
#include "app/Game.h"
#include "app/RosterData.h"
#include "content/CarBody.h"
#include "host/reflect/Resources.h"

namespace {

namespace fs = std::filesystem;

app::GameOptions Shipped() {
    app::GameOptions options;
    options.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
    return options;
}

// The roster is 61 different cars: names, bodies and data sheets all distinct, every one a car
// with a body; `list cars` names them first, in selection order.
TEST(RosterScene, SixtyOneDistinctCarsListedInOrder) {
    app::Game game(Shipped());
    const std::vector<app::RosterEntry> cars = app::ReadRoster(game.Host());
    ASSERT_EQ(cars.size(), 61u);
    std::set<std::string> names, sheets, styles;
    for (const app::RosterEntry& c : cars) {
        names.insert(c.name);
        sheets.insert(std::to_string(c.mass) + "/" + std::to_string(c.power) + c.drive);
        styles.insert(c.style);
        EXPECT_NE(c.style, "-") << c.key;
        EXPECT_GT(c.power, 20) << c.key;
        EXPECT_TRUE(c.bodyProblems.empty()) << c.key << ": " << ::testing::PrintToString(c.bodyProblems);
    }
    EXPECT_EQ(names.size(), 61u);
    EXPECT_EQ(sheets.size(), 61u);
    EXPECT_GE(styles.size(), 9u);  // every kind of car but bikes and trailers
    EXPECT_EQ(game.ErrorCount(), 0);

    const app_test::Result list =
        app_test::RunZorvan({"list", "cars", "--assets", Shipped().assets.string()});
    ASSERT_EQ(list.code, 0) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    for (const app::RosterEntry& c : cars) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, c.key);
    }
}

}  // namespace
