#pragma once
// Printouts of the fiscal registers: the common frame (company row as the
// master, the register lines as its sub-detail, the page header with the
// company, "CNPJ:", the title and "Pág.", totals that restart at each
// preparation, the CFOP summary) and the register of entries on it.
#include "fiscal/LivroFiscal.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"

#include <QFont>

#include <functional>

namespace fiscal {

// The registers' font: Times New Roman 8 pt (Liberation Serif stands in).
QFont FonteRegistro(bool negrito = false, double pontos = 8);

// A column of a register layout.
struct ColunaRegistro {
    QString titulo;
    double largura;      // mm
    Qt::Alignment alinhamento;
};

// The frame every register layout shares.
class MolduraRegistro : public report::Report {
public:
    // Landscape pages of `papel` with margins top, bottom, left, right (mm).
    MolduraRegistro(const report::DadosEmpresa& empresa, const QString& titulo, QPageSize::PageSizeId papel,
                    double topo, double base, double esquerda, double direita);

    // The label under the title ("Produtos não incentivados"); hidden unless shown.
    report::Text* Rotulo = nullptr;
    report::MemoryDataSource Linhas;     // one row per register line
    report::MemoryDataSource Resumo;     // the CFOP summary

protected:
    // Lays the bold column heads under the page header and returns the
    // left edge of each column.
    std::vector<double> Cabecalhos(const std::vector<ColunaRegistro>& colunas);
    // An amount column of the CFOP summary: under layout column `coluna`.
    struct ColunaResumo {
        size_t coluna;
        QString titulo, campo;
    };
    // Lays the CFOP summary: "CFOP" and "Natureza" from column `colunaNome`
    // up to the first amount, the amounts under their columns.
    void Resumir(const std::vector<double>& x, const std::vector<ColunaRegistro>& c, size_t colunaNome,
                 const std::vector<ColunaResumo>& valores);
    report::SubDetail* m_linhas = nullptr;
    report::SubDetail* m_resumo = nullptr;

private:
    report::MemoryDataSource m_empresa;
};

// A register read from the rows of a run (entries, exits): the lines with
// running money totals under their columns, and the run's CFOP summary.
class RegistroAnalitico : public MolduraRegistro {
public:
    using MolduraRegistro::MolduraRegistro;

    // The running totals of the lines counted (see Totalizar).
    Currency TotalValor, TotalBase, TotalICMS, TotalIPI, TotalICMSSubst;

protected:
    // The summary of the run by CFOP: value, base, ICMS, IPI and, when
    // `comSubstituicao`, the substitution (else an empty column);
    // `semCancelados` leaves the cancelled documents ("CD") out.
    void LerResumo(db::Database& banco, const QString& execucao, bool comSubstituicao, bool semCancelados);
    // The layout columns the totals stand under.
    struct ColunasTotais {
        size_t valor, base, icms, ipi, substituicao;
    };
    // The running totals restart at each preparation; a line adds to them
    // unless `conta` says no; with `valorAoCentavo` each line's value is
    // rounded to the cent first. The totals band shows them under `colunas`.
    void Totalizar(const std::vector<double>& x, const std::vector<ColunaRegistro>& c, ColunasTotais colunas,
                   std::function<bool()> conta, bool valorAoCentavo);
};

// What the printout of the register of entries shows besides the rows.
enum class RotuloRegistro { Nenhum, NaoIncentivados, Incentivados };

class TFRel_RegistroEntrada : public RegistroAnalitico {
public:
    // Reads the rows of the run `execucao` with their derived values
    // (counterpart, CFOP text, IPI rate) and its CFOP summary; the totals
    // count the lines that are not "CD".
    TFRel_RegistroEntrada(db::Database& banco, const report::DadosEmpresa& empresa, const QString& execucao,
                          RotuloRegistro rotulo);
};

// A stored money value as a number (empty stays empty).
QVariant MoedaRegistro(db::Backend b, const QVariant& v);
// A register line's amount as money for the running totals (empty: zero).
Currency SomaRegistro(const QVariant& v);

// IPI rate of a purchase row: IPI over the value without IPI and
// substitution; 0 when that is 0 or the value is not above 0.
double AliquotaIPI(double valor, double ipi, double icmsSubst);

}
