#pragma once

#include <QString>

// Sheet column letters. ExcelColumnName takes a 0-based column from 0 ("A") to
// 701 ("ZZ"); ExcelColumnNumber gives the 1-based number of one or two capital
// letters ("A" 1, "AA" 27, "ZZ" 702) and 0 for any other text.
QString ExcelColumnName(int column);
int ExcelColumnNumber(const QString &name);
