#pragma once

namespace wb {

// What one kind of workbook can address.
struct Limits {
    int rows;
    int columns;
    int formats;  // cell formats a workbook may add
};

}  // namespace wb
