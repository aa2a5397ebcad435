#pragma once
// Direct-mail address labels on sheets: one layout per label stock.
//   TFRel_MalaDireta   A4, 3 across, 61.9 x 25.4 mm
//   TFRel_MalaDireta2  A4, 2 across, 93.9 x 32.5 mm
//   TFRel_MalaDireta3  Letter, 2 across, 96.8 x 25.4 mm
// Each prints the clients of its own query, `QClientes`.
#include "platform/db/Query.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

class TFRel_MalaDiretaBase : public report::Report {
public:
    db::Query QClientes;

protected:
    explicit TFRel_MalaDiretaBase(db::Database& banco);
    // A text field of the label; one line of 4.5 mm.
    report::Text& campo(double x, double y, double w, const QString& nome);
    // Name, address, then district, city, state and CEP on one line.
    void tresLinhas(double topo, double largura);

private:
    report::DatasetSource m_fonte;
};

class TFRel_MalaDireta : public TFRel_MalaDiretaBase {
public:
    explicit TFRel_MalaDireta(db::Database& banco);
    static const QStringList SQL;
};

class TFRel_MalaDireta2 : public TFRel_MalaDiretaBase {
public:
    explicit TFRel_MalaDireta2(db::Database& banco);
    static const QStringList SQL;
    // Profile 69: every client open to direct mail, whatever its birthday.
    static const QStringList SQLPerfil69;
};

class TFRel_MalaDireta3 : public TFRel_MalaDiretaBase {
public:
    explicit TFRel_MalaDireta3(db::Database& banco);
    static const QStringList SQL;
};
