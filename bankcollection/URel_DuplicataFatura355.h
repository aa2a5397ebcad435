#pragma once
// The invoice-and-duplicata page of the profiles 355 and 362: the invoice
// with the unified source titles of the document, the duplicata with the
// amount in capitalised words, and on a second page the receipt of the
// original. Each printed document carries one receipt number of the
// company counter NumeroRecibo, taken once before the report is prepared.
#include "bankcollection/TituloCobranca.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QList>
#include <optional>

namespace db { class Database; }

class TFRel_DuplicataFatura355 : public report::Report {
public:
    // `perfil362`: the second carrier's acceptance text and the memo title
    // "NF / CTRC". `logo`: the picture of both logos ("" or "Vazio": none).
    TFRel_DuplicataFatura355(db::Database& banco, const EmpresaCobranca& empresa, const TextosCobranca& textos,
                             bool perfil362, const QString& logo = {});

    // A unified source title of the memo.
    struct LinhaFatura {
        QDate Vencimento;
        QString Documento;
        Currency Valor;
        QString NF;
        QDate EmissaoNF;
    };

    // Opens the titles of the document `chave` (CHAVE) and the source titles
    // unified into its first title (UNIF). False when the document has no
    // open title with a value.
    bool Abrir(const QString& chave);
    QList<TituloReceber> QCAR;
    QList<LinhaFatura> QDuplicatas;

    report::Text& Rotulo(const QString& nome);
    // The logos: QRImage1 above the invoice, QRImagem above the duplicata.
    report::Image& Imagem(const QString& nome);
    QStringList Linhas(const QString& memo);

    // Takes the document's receipt number unless it has one: in a short
    // transaction of its own, the number stored in Cad_Empresa.NumeroRecibo,
    // which then holds the next one. False with the message in *erro.
    bool TomarNumeroRecibo(QString* erro = nullptr);
    std::optional<qlonglong> NumeroRecibo() const { return m_recibo; }

    // Outputs: each takes the receipt number first (once per document).
    bool Preparar(QString* erro = nullptr);
    bool Imprimir(QString* erro = nullptr);
    bool ExportarPdf(const QString& caminho, QString* erro = nullptr);
    bool Visualizar(QWidget* pai = nullptr, QString* erro = nullptr);

    // The before-print handler of both bands.
    void BandaBeforePrint();

private:
    db::Database& m_banco;
    bool m_perfil362;
    std::optional<qlonglong> m_recibo;
    QHash<QString, report::Text*> m_rotulos;
    QHash<QString, report::Image*> m_imagens;
    report::MemoryDataSource m_empresa;
};
