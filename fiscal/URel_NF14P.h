#pragma once
// The sale invoice of profile 15 on the pre-printed A4 form: each value in
// its box of the form, the pending order's client and lines, up to four
// instalments, the running ICMS base and value of the lines on every page's
// footer, the totals and the seal. The pending-order window gathers what it
// prints (its client, its listed lines, its total, the number and seal it
// has just assigned) and prints it without preview.
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "sales/NotaPendencia.h"

#include <QDate>
#include <functional>

class TFPendencias;

namespace fiscal::nf14p {

struct LinhaNF14P {
    QString produto, descricao;
    QString unidade;         // the product's unit of measure
    double quantidade = 0;   // as stored: exits negative
    Currency preco;
    double icms = 0;         // percent
};

struct NotaNF14P {
    sales::DadosNF14P dados;   // number, "AA-" and the seal, receipts, operation pairs
    sales::ClienteNota cliente;
    QList<LinhaNF14P> linhas;
    Currency totalProdutos;    // the order total the window shows
    QDate data;                // the day of printing
};

// The order's lines (`Estoque.Chave2`, in the window's order) with their
// products' units, and the client's row.
NotaNF14P LerNota(db::Database& banco, const QString& cliente, const QList<qint64>& linhas, Currency totalProdutos,
                  const sales::DadosNF14P& dados, const QDate& data);

// Where the prepared form goes: the default printer, without preview
// (tests write a PDF). False with the reason in *erro when it failed.
std::function<bool(report::Report&, QString* erro)>& Saida();
// Lays the form out and sends it to Saida(); a failure reaches the user
// as a message (the number stays given, as with every profile).
void Imprimir(const NotaNF14P& nota);
// The invoice of the pending-order window of profile 15: its client, the
// lines it lists, its total and the day, with what the window has just
// assigned (installed by the program as the window's printing step).
void ImprimirPendencia(TFPendencias& janela, const sales::DadosNF14P& dados);

}

class TFRel_NF14P : public report::Report {
public:
    explicit TFRel_NF14P(const fiscal::nf14p::NotaNF14P& nota);
    // Running totals of the lines printed so far (zeroed after the title
    // band), each the exact sum rounded once to the cent.
    Currency BaseICMS, ValorICMS, ValorIPI;

private:
    Exact m_base, m_icms;
    fiscal::nf14p::NotaNF14P m_nota;
    report::MemoryDataSource m_linhas;
};
