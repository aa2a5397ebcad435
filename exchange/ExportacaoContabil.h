#pragma once
// The accounting export: which layout an installation writes, the cash-book
// rows it reads, the amount rule of the accounting files, and the frame
// every text file goes through (export folder, Windows-1252, CR LF, a
// temporary name renamed when the file is complete).
#include "platform/base/Currency.h"
#include "platform/base/Erro.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace exportacao {

// A file or folder that cannot be used; the message is for the user.
class Erro : public ErroComMensagem {
public:
    using ErroComMensagem::ErroComMensagem;
};

// The layouts, in the order the profile switches are tested.
enum class Leiaute {
    Diario,        // NF74 or NF78: "Dly" daily movement file
    PagasRecebe,   // NF84: "Pagas", "Recebe" and "Servicos"
    TabelaDBase,   // NF06 or NF09: "MOVTO.DBF"
    Lote,          // NF67: "LOTD" lot file
    Variante64,    // NF64: the movement file with the company's abbreviation
    Movimento,     // every other installation: the movement file
};
// The first test that holds decides; `ativo` tells whether a switch is checked.
Leiaute EscolherLeiaute(const std::function<bool(int)>& ativo);

// One row of the cash book as the export reads it.
struct LinhaCaixa {
    QString Operacao;
    qint64 Chave = 0;
    QDateTime Data;
    QString Documento;
    QString Historico;
    Currency Valor;
    QString Despesa;
    QString Codigo;             // the account's code in the accounting program
    QString Origem;
    QString CC;
    QString DescricaoOperacao;
    QString DescricaoDespesa;
    QString Debito;
    QString Grupo;
};

// QCaixa: the rows of [inicio, final] (both days whole) whose account and
// operation exist, with an account of their own (not "AU"), ER "T", not
// cancelled; in the order of `Data`, `Chave`, so two runs give one file.
// Calls `linha` for each row as it is read. Throws db::Error.
void LerCaixa(db::Database& banco, const QDate& inicio, const QDate& final,
              const std::function<void(const LinhaCaixa&)>& linha);

// The two dates of a period in the stored form of the back-end: the first
// instant of `inicio` and the first instant after `final` (for ">= ? AND < ?").
QVariantList ParametrosPeriodo(db::Backend b, const QDate& inicio, const QDate& final);

// The dates of a period for a date column (both days included).
QVariantList ParametrosDatas(db::Backend b, const QDate& inicio, const QDate& final);

// Files that take the amount in cents: a row whose cents need more than
// `digitos` digits stops the run (Erro naming the row) before a file is begun.
void VerificarCentavos(const LinhaCaixa& c, int digitos);

// The amount of the accounting files: rounded to cents (halves to even),
// the integer part, the separator and two-digit hundredths, no thousands
// separator; a negative amount keeps its minus sign ("-0.50").
QString ValorContabil(Currency valor, QChar separador);
// The same for an exact amount (a tax worked out from a rate), rounded
// once to cents.
QString ValorContabil(const Exact& valor, QChar separador);

// A field between double quotes, a double quote inside written twice.
QString CampoAspas(const QString& texto);
// Fields between quotes, separated by commas, nothing after the last.
QString LinhaAspas(const QStringList& campos);

// The movement file "ExpCont": eight quoted fields.
QString LinhaMovimento(const LinhaCaixa& c);
// Its variant of profile 64: seven quoted fields, the company first.
QString LinhaVariante64(const LinhaCaixa& c, const QString& sigla);

// The folder every accounting and partner file is written to: ini key
// `PastaExportacao` of section `BDados`, the working folder when empty; a
// relative folder is taken from the working folder.
QString PastaExportacao();
// Creates the folder when missing and checks that a file can be written
// there; throws Erro with the message for the user when not.
void PrepararPasta(const QString& pasta);

// "ddMMyyyy" of the day a file is written (not of the period).
QString DataNome(const QDate& hoje);

// What a run writes to besides the rows: the folder, the day of the file
// names and how bytes reach a file (tests replace it to fail midway).
struct Destino {
    QString pasta;
    QDate hoje = QDate::currentDate();
    std::function<bool(QSaveFile&, const QByteArray&)> gravar;
};
Destino DestinoPadrao();

// One text file of the export: written under a temporary name in the
// folder, renamed to its name by Concluir(). A file dropped without
// Concluir() leaves the file of the same name written before as it was.
class ArquivoTexto {
public:
    ArquivoTexto(const Destino& destino, const QString& nome);
    ~ArquivoTexto();
    ArquivoTexto(const ArquivoTexto&) = delete;
    ArquivoTexto& operator=(const ArquivoTexto&) = delete;
    // One line: Windows-1252 ("?" for what it cannot hold), then CR LF.
    void Linha(const QString& texto);
    // Raw bytes (records that are not lines).
    void Bytes(const QByteArray& bytes);
    void Concluir();
    const QString& Caminho() const { return m_caminho; }
    qint64 Linhas() const { return m_linhas; }

private:
    void falhar() const;
    std::function<bool(QSaveFile&, const QByteArray&)> m_gravar;
    QString m_caminho;
    std::unique_ptr<QSaveFile> m_arquivo;
    qint64 m_linhas = 0;
};

// The movement file or its variant over the period. Throws Erro or db::Error;
// a failed run leaves the file of the same name as it was.
struct ParametrosExportacao {
    QDate inicio;
    QDate final;
};
// Returns the path of the file written.
QString ExportarMovimento(db::Database& banco, db::Database& cadastros, const ParametrosExportacao& p,
                          bool variante64, const Destino& destino);

// What the files take of the company (first row of `Cad_Empresa`; empty
// texts without one).
struct EmpresaExportacao {
    QString Sigla, CGC, UF;
};
EmpresaExportacao LerEmpresa(db::Database& cadastros);

inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso.");

}
