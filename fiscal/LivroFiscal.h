#pragma once
// The work table of the fiscal registers (`LivroFiscal`) and its runs.
// A register run writes its rows under a run id of its own, reads them back
// for its printout and drops them when the printout closes; so two
// workstations running a register at the same time each see only their own
// rows. Runs left behind by a crash are cleared when a later run starts.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace fiscal {

// Declares `LivroFiscal` in the schema registry (safe to call again).
void DeclararTabelasLivro();

// One register row as the sources compute it. Amounts are computed in
// double and stored in the money type (four decimals).
struct LinhaLivro {
    QDateTime Emissao;
    QString SerieNF;
    QString Documento;
    QString CFOP;            // key of the CFOP register
    double Valor = 0;
    double IPI = 0;
    QString Contribuinte;
    QString ModeloNF;
    double ICMS = 0;
    bool temICMS = true;     // false: the amount stays empty (null)
    double Aliquota = 0;
    double BaseCalculo = 0;
    double ICMSSubst = 0;
    QString Tipo;
    QString ST;
};

// The order a register reads its rows in.
enum class OrdemLivro { EmissaoDocumento, Documento };

// A run of a register: its id and what it wrote.
class ExecucaoLivro {
public:
    // Starts a run: clears the rows of runs older than a day (left by a
    // crash) and takes a new id.
    explicit ExecucaoLivro(db::Database& banco);
    // Drops the run's rows.
    ~ExecucaoLivro();
    ExecucaoLivro(const ExecucaoLivro&) = delete;
    ExecucaoLivro& operator=(const ExecucaoLivro&) = delete;

    const QString& Id() const { return m_id; }
    // Appends rows in one transaction.
    void Gravar(const std::vector<LinhaLivro>& linhas);
    // The run's rows in the given order.
    std::vector<LinhaLivro> Ler(OrdemLivro ordem) const;
    // Deletes the run's rows now (the destructor does it otherwise).
    void Descartar();

private:
    db::Database& m_banco;
    QString m_id;
    bool m_descartada = false;
};

// Money as stored: four decimals.
inline Currency MoedaLivro(double v) { return Currency::fromDouble(v); }

}
