#pragma once

namespace db::sql {

// While one lives, this thread's statements write as an older version or
// another program wrote (rows the program must cope with as it finds them,
// set up by a test): not held to the columns' domains (conferirEscrita).
class EscritaDeOutraVersao {
public:
    EscritaDeOutraVersao();
    ~EscritaDeOutraVersao();
    EscritaDeOutraVersao(const EscritaDeOutraVersao&) = delete;
    EscritaDeOutraVersao& operator=(const EscritaDeOutraVersao&) = delete;
};

}
