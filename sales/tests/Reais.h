#pragma once
// An amount written in a test as text ("12.50"), as the sales tests write
// them. One definition for every test file: the test program compiles its
// files as one unit, where a copy in each file would clash.
#include "platform/base/Currency.h"

#include <QString>

inline Currency R(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
inline Currency Rs(const char* t) { return R(t); }
