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

inline const QList<coreteste::Declaracao> DonosDasTabelasDeVendas = {
    stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas, sales::DeclararTabelas,
    registrations::DeclararTabelasICMS};

template <class B>
class BancoVendasEm : public coreteste::BancoAplicacao<B> {
protected:
    BancoVendasEm() : coreteste::BancoAplicacao<B>(DonosDasTabelasDeVendas, true) {}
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
