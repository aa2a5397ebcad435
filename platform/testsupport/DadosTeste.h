#pragma once
// Data files of the tests live in each subsystem's tests/data folder and are
// named through TEST_DATA_DIR. A missing or unreadable file fails the test
// with its name: it never turns into an empty input or a silent skip.
#include <QByteArray>
#include <QString>

namespace dadosteste {

// The whole file; on failure records a test failure naming it and returns
// an empty array (callers ASSERT on emptiness where the test cannot go on).
QByteArray Ler(const QString& caminho);

}
