#pragma once
// The test database of the registrations: the core's tables, the tax tables
// and the neighbouring subsystems' tables whose columns the data module's
// queries name, as their owners declare them; the user holds every right
// but those in `semDireito` (or only those granted).
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "registrations/Consultas.h"
#include "registrations/TabelasCadastros.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

inline const QList<coreteste::Declaracao> DonosDasTabelasDosCadastros = {
    receivables::DeclararTabelas, stock::DeclararTabelas, finance::DeclararTabelas, sales::DeclararTabelas,
    registrations::DeclararTabelasICMS, registrations::DeclararTabelasCadastros};

inline void DeclararTabelasVizinhas()
{
    for (coreteste::Declaracao f : DonosDasTabelasDosCadastros) f();
}

template <class B>
class BancoCadastrosEm : public coreteste::BancoAplicacao<B> {
protected:
    BancoCadastrosEm() : coreteste::BancoAplicacao<B>(DonosDasTabelasDosCadastros, true) {}
    RespostasRoteirizadas respostas;
};
using BancoCadastros = BancoCadastrosEm<bancoteste::SQLite>;

// The lookup windows and routines of the registrations, for one test.
struct ConsultasRegistradas : coreteste::ComandosRegistrados {
    ConsultasRegistradas()
        : coreteste::ComandosRegistrados(registrations::RegistrarConsultas, registrations::ComandosConsultas())
    {
    }
};
