#pragma once
// The layouts of "Títulos a pagar / pagos" and "Títulos a receber /
// recebidos". Each prints the rows its rule read (finance/TitulosPagar.h,
// finance/TitulosReceber.h) under the company header, with the period and
// the chosen restrictions in its title band.
#include "finance/TitulosRelatorio.h"
#include "platform/report/CabecalhoEmpresa.h"

#include <QHash>

namespace finance {

// A column of a titles layout: its caption and the field under it.
struct ColunaTitulos {
    double x, largura;
    QString titulo, campo, mascara;
    bool direita = false;
};

// What every titles layout shares: the source, the header, the period and
// restrictions, captions, rows, group sums and the "Total geral:" block with
// the ER split.
class RelTitulos : public report::Report {
public:
    report::MemoryDataSource& fonte;
    titulos::SomasER somasER;

    // Pieces the layouts are built from.
    // Captions in `b` from `y`, with a line under them.
    void Legendas(report::Band& b, double y, const QList<ColunaTitulos>& colunas);
    void Linha(const QList<ColunaTitulos>& colunas);
    // A group on `chave` whose header prints `legenda` with the value of
    // `campo` (a date or a name) and, under it, the captions.
    report::Group& Grupo(std::function<QVariant()> chave, const QString& legenda, const QString& campo,
                         const QList<ColunaTitulos>& colunas);
    report::Group& Grupo(const QString& chave, const QString& legenda, const QList<ColunaTitulos>& colunas);
    // A sum of `campo` printed in `b` at column `c` (resets with `g`).
    report::Sum& Soma(const QString& campo, report::Group* g = nullptr);
    report::Text& Total(report::Band& b, double y, const ColunaTitulos& c, report::Sum& s, const QString& legenda = {},
                        const QString& mascara = {});
    report::Text& Texto(report::Band& b, double x, double y, double w, std::function<QVariant()> f, bool direita = true);
    // The next line of the summary: the summary band first, then one child
    // band after another, so each total is a line of its own.
    report::Band& LinhaResumo();
    // A summary line with `legenda` and the text `f` gives.
    void LinhaTotal(const QString& legenda, std::function<QVariant()> f);
    // "Total ER:" and "Total não ER:" lines of the summary, from the flag `campoFlag`.
    void ResumoER(const QString& campoFlag);

    static ColunaTitulos Col(double x, double w, const char* titulo, const char* campo, const char* mascara = "",
                             bool direita = false);

protected:
    RelTitulos(report::MemoryDataSource& f, const report::DadosEmpresa& empresa, const QString& titulo);

private:
    report::Band* m_ultimoResumo = nullptr;
};

// ---- payable titles

struct PeriodoTitulos {
    QDate inicio, fim;
    QList<core::Restricao> restricoes;
};

// "Vencimento": open titles by due date, each with its follow-up notes.
class TFCAP_Periodo : public RelTitulos {
public:
    TFCAP_Periodo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p,
                  QHash<qint64, QList<QPair<QDateTime, QString>>> acompanhamentos = {});
private:
    report::MemoryDataSource m_notas;
    QHash<qint64, QList<QPair<QDateTime, QString>>> m_acompanhamentos;
};
// "Fornecedor": open titles by supplier.
class TFCAP_Fornecedor : public RelTitulos {
public:
    TFCAP_Fornecedor(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
// "Vencimento(contínuo)": one list of open titles.
class TFCAP_PeriodoContinuo : public RelTitulos {
public:
    TFCAP_PeriodoContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
// "Total (vencimento)": open and paid titles due in the period, one group.
class TFCAP_PeriodoTotal : public RelTitulos {
public:
    TFCAP_PeriodoTotal(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
// "Emissão": the titles of each issue day.
class TFRel_CAPEmissao : public RelTitulos {
public:
    TFRel_CAPEmissao(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
// "Pagamento": titles paid in the period, by day.
class TFCap_Baixado : public RelTitulos {
public:
    TFCap_Baixado(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
// "Pagamento(fornecedor)": titles paid in the period, by supplier.
class TFCap_BaixadoFornecedor : public RelTitulos {
public:
    TFCap_BaixadoFornecedor(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
// "Pedidos (previsão)": instalments of purchase orders by due date.
class TFCAP_Pedidos : public RelTitulos {
public:
    TFCAP_Pedidos(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};

// ---- receivable titles

// "Vencimento" (grouped by the document's seller) and, with `porEmissao`,
// "Emissão" over its own rows.
class TFCAR_Periodo : public RelTitulos {
public:
    TFCAR_Periodo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p, bool porEmissao);
private:
    int m_atrasos = 0;
    qint64 m_somaAtraso = 0;
};
// "Cliente": each client with its open titles and their interest.
class TFCAR_Cliente : public RelTitulos {
public:
    TFCAR_Cliente(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
// "Vencimento (contínuo)" and, with `cheques`, "Cheques devolvidos".
class TFCAR_PeriodoContinuo : public RelTitulos {
public:
    TFCAR_PeriodoContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p,
                          bool cheques);
};
// "Vencimento (completo)" and, with `total`, "Total (vencimento)": all
// titles of each day that has an open one.
class TFCAR_PeriodoCompleto : public RelTitulos {
public:
    TFCAR_PeriodoCompleto(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p,
                          bool total);
private:
    int m_atrasos = 0;
    qint64 m_somaAtraso = 0;
};
using TFCAR_PeriodoTotal = TFCAR_PeriodoCompleto;
using TFRel_ChequesDevolvidos = TFCAR_PeriodoContinuo;

// "Recebido": titles received in the period, by day, with the summary by
// payment-method acronym.
class TFCARBaixado : public RelTitulos {
public:
    TFCARBaixado(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p, bool semResumoSiglas);
    // The acronyms met so far with their sums, in the order first met.
    QList<QPair<QString, Currency>> siglas;
    report::Band* resumoSiglas = nullptr;
};
// Height in pixels of the received titles' summary band for `n` acronyms:
// 400 above 20, 300 from 16, 200 from 11, 100 from 6, else `projetada`.
double AlturaResumoSiglas(int n, double projetada);

}

// The layouts under the names the rest of the system knows them by.
using finance::TFCAP_Fornecedor;
using finance::TFCAP_Pedidos;
using finance::TFCAP_Periodo;
using finance::TFCAP_PeriodoContinuo;
using finance::TFCAP_PeriodoTotal;
using finance::TFCap_Baixado;
using finance::TFCap_BaixadoFornecedor;
using finance::TFCARBaixado;
using finance::TFCAR_Cliente;
using finance::TFCAR_Periodo;
using finance::TFCAR_PeriodoCompleto;
using finance::TFCAR_PeriodoContinuo;
using finance::TFCAR_PeriodoTotal;
using finance::TFRel_CAPEmissao;
using finance::TFRel_ChequesDevolvidos;
