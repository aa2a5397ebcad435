#pragma once
// Layout "Títulos em aberto (multi empresa)": per seller and state, each
// client with its titles of every branch (days late, interest, the amount
// brought up to date), the client's total split by branch, and a summary
// with one line per branch.
#include "finance/TitulosMultiEmpresa.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QPair>

class TFRel_TitulosAVencerVencidos : public report::Report {
public:
    // `hoje`: the day the titles are late against.
    TFRel_TitulosAVencerVencidos(finance::multiempresa::Dados dados, const report::DadosEmpresa& empresa,
                                 const QDate& inicio, const QDate& fim, const QDate& hoje = QDate::currentDate());

    // Branch names with their amounts, in the order they first appear.
    using ListaFiliais = QList<QPair<QString, Currency>>;
    // The running amounts of one print (public for the tests).
    Currency TotalER, TotalNaoER, TotalVencido, TotalAVencer;
    Currency ClienteVencido, ClienteAVencer;
    Currency VendedorVencido, VendedorAVencer, VendedorTotal, TotalUF;
    QString UltimoVendedor;
    ListaFiliais FiliaisCliente, FiliaisRelatorio;

private:
    void zerar();
    finance::multiempresa::Dados m_dados;
    QHash<QString, QList<int>> m_porCliente;   // client and seller -> titles
    report::MemoryDataSource m_clientes, m_titulos;
    QDate m_hoje;
};
