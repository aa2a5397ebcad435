#pragma once
// The titles, forecasts and expenses of the fiscal books: receivable titles
// flagged `PP` still open, by paying client ("Títulos a receber"); open
// payable titles of purchases ("Títulos a pagar"); payable titles paid
// ("Títulos pagos"); open forecasts ("Previsões"); cash-book expenses
// totalled by account ("Total de despesas", "Sintético"). Each a list with
// the sum of its amounts.
#include "fiscal/RelatoriosFiscais.h"

#include <memory>

namespace fiscal::livros {

// The statements of the five lists and their reading into rows.
// CARDP: Nome, Valor. CAPER: RazaoSocial, Vencimento, Documento, Valor.
// TitulosPagos: RazaoSocial, Vencimento, Documento, Valor, Pagamento.
// Previsoes: Historico, Vencimento, Documento, Valor, PlanoContas, CentroCustos.
// Despesas: Despesa, Descricao, Total.
enum class Lista { CARDP, CAPER, TitulosPagos, Previsoes, Despesas };
core::ComandoSQL SQLLista(Lista l, db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerLista(db::Database& banco, Lista l, const QDate& inicio, const QDate& fim);

// The expenses-by-account layout of the cash book ("Analítico"), owned by
// the financial reports and wired at start-up: the cash rows of the fiscal
// books, by the accounts' descriptions (`porDescricao`) or codes.
using LayoutDespesasAnalitico = std::function<std::unique_ptr<report::Report>(
    db::Database& banco, const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim,
    bool porDescricao)>;
LayoutDespesasAnalitico& DespesasDiscriminadas();

}

// The layout of one of the lists: company header, title, period, column
// heads, rows and the sum of the amount column.
class TFRel_ListaFiscal : public report::Report {
public:
    TFRel_ListaFiscal(fiscal::livros::Lista lista, report::MemoryDataSource& linhas,
                      const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim);
};

#define PRADOMERIS_LISTA_FISCAL(Classe, Tipo)                                                                  \
    class Classe : public TFRel_ListaFiscal {                                                                  \
    public:                                                                                                    \
        Classe(report::MemoryDataSource& linhas, const report::DadosEmpresa& empresa, const QDate& inicio,     \
               const QDate& fim)                                                                               \
            : TFRel_ListaFiscal(fiscal::livros::Lista::Tipo, linhas, empresa, inicio, fim)                     \
        {                                                                                                      \
        }                                                                                                      \
    };
PRADOMERIS_LISTA_FISCAL(TFRel_CARDP, CARDP)
PRADOMERIS_LISTA_FISCAL(TFRel_CAPER, CAPER)
PRADOMERIS_LISTA_FISCAL(TFRel_TitulosPagosER, TitulosPagos)
PRADOMERIS_LISTA_FISCAL(TFRel_PrevisoesER, Previsoes)
PRADOMERIS_LISTA_FISCAL(TFRel_DespesasER, Despesas)
#undef PRADOMERIS_LISTA_FISCAL
