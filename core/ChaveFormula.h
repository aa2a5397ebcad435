#pragma once
// The key of a new production formula head (`Transformacao.Transformacao`):
// "00001" for the first, else the highest key plus one, five digits. Every
// window that appends a formula head takes its key here.
#include "platform/db/Database.h"

#include <QString>

namespace core {

// Takes the key inside the caller's transaction (one is opened around the
// read when there is none, which only suits a caller that writes nothing
// with it). The counter row of `Numeracao` is held locked until that
// transaction ends, so two workstations appending a head at once get two
// keys: the later one waits and then reads the earlier one's head.
// Throws db::Error with a message for the user when the highest key is not
// a number or the next one does not fit five digits.
QString ProximaChaveFormula(db::Database& banco);

}
