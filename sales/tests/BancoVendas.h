#pragma once
// The test database of the freight documents: every table a document
// touches, as their owners declare them, with the user's rights and the
// profile switches under the test's control.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QSqlRecord>
#include <initializer_list>

// Every row the queries read, one text a row (columns joined by "|"): what
// a test compares before and after an action to see nothing else changed.
inline QStringList RetratoDasLinhas(db::Database& d, std::initializer_list<const char*> consultas)
{
    QStringList r;
    for (const char* c : consultas) {
        db::sql::Statement st = db::sql::exec(d, QLatin1String(c));
        while (st->next()) {
            QStringList l;
            for (int i = 0; i < st->record().count(); ++i) l << st->value(i).toString();
            r << l.join(u'|');
        }
    }
    return r;
}

inline const QList<coreteste::Declaracao> DonosDasTabelasDeVendas = {
    stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas, sales::DeclararTabelas,
    registrations::DeclararTabelasICMS};

template <class B>
class BancoVendasEm : public coreteste::BancoAplicacao<B> {
protected:
    BancoVendasEm() : coreteste::BancoAplicacao<B>(DonosDasTabelasDeVendas, true) {}
    // The registers every document names without the test choosing them:
    // the cash drawer and the bank accounts a título is carried by, and
    // the freight service its stock row names.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        for (const char* op : {"01", "02", "03"})
            db::sql::exec(this->d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES (?, ?)"),
                          {QString::fromLatin1(op), QStringLiteral("OPERACAO %1").arg(QLatin1String(op))});
        db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('FRETE', 'FRETE', 'T')"));
    }
};

// On SQLite, the user holds only the rights granted with conceder().
class BancoVendas : public BancoVendasEm<bancoteste::SQLite> {
protected:
    BancoVendas() { SomenteConcedidos(); }
};

// On every back-end, a logged-in user "MARIA" holding every right but
// those in `semDireito`.
template <class B>
class NosBancos : public BancoVendasEm<B> {
protected:
    void SetUp() override
    {
        BancoVendasEm<B>::SetUp();
        this->Entrar(QStringLiteral("MARIA"));
    }
};
using Bancos = bancoteste::Todos;
