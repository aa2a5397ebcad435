#pragma once
// The bank slip layout: delivery receipt, payer's receipt and compensation
// slip with the bar code, on one A4 page. The slip printers set the values
// of the first two sections by label name; the layout copies them into the
// others when its band prints.
#include "bankcollection/Boleto.h"
#include "platform/report/QuimbelQRBarCode.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QStringList>

class TFRel_Boleto : public report::Report {
public:
    // `pastaLogos` ([Vendas] PastaLogosBancos): where the Caixa and Banco do
    // Nordeste logos are read ("LogoCEF.png", "LogoBNB.png"); a neutral
    // picture stands in for a missing file.
    explicit TFRel_Boleto(const QString& pastaLogos = {});

    // Items by their names (a name the layout lacks is a programming error:
    // std::out_of_range).
    report::Text& Rotulo(const QString& nome);
    report::Shape& Divisor(const QString& nome);
    report::Image& Logo(const QString& nome);
    bool TemRotulo(const QString& nome) const { return m_rotulos.contains(nome); }
    QStringList NomesRotulos() const { return m_rotulos.keys(); }
    // The lines of a memo.
    QStringList Linhas(const QString& memo);
    void DefinirLinhas(const QString& memo, const QStringList& linhas);

    report::TQuimbelQRBarCode& QRBarcode() { return *m_barras; }
    // The one detail band that holds the three sections.
    report::Band& QRBand1() { return *m_banda; }

    // The slip's bank identity, nosso número, digitable line and bar code.
    // A slip whose Erro is set is refused: false, and the layout prints
    // nothing until a good slip is given.
    bool Preencher(const DadosBoleto& boleto);
    bool Valido() const { return m_valido; }
    const QString& Erro() const { return m_erro; }

    // The 44 digits the band draws as interleaved 2 of 5.
    QString CodigoBarrasBoleto;

    // Runs before the band prints: the bar code takes CodigoBarrasBoleto and
    // the values set on the first sections are copied into the others.
    void QRBand1BeforePrint();

    // Outputs of a valid slip; false with the reason otherwise.
    bool Imprimir(QString* erro = nullptr);
    bool ExportarPdf(const QString& caminho, QString* erro = nullptr);

    static QString NomeLogoCaixa() { return QStringLiteral("LogoCEF.png"); }
    static QString NomeLogoNordeste() { return QStringLiteral("LogoBNB.png"); }

private:
    report::Text& rotulo(const QString& nome, double x, double y, double w, double h, const QString& texto,
                         double pontos = 8, bool negrito = false);
    report::Text& titulo(double x, double y, double w, const QString& texto, const QString& nome = {});
    void secaoCabecalho(int secao, double y);
    void secaoRecibo(int secao, double y);

    report::Band* m_banda = nullptr;
    QHash<QString, report::Text*> m_rotulos;
    QHash<QString, report::Shape*> m_divisores;
    QHash<QString, report::Image*> m_logos;
    report::TQuimbelQRBarCode* m_barras = nullptr;
    report::MemoryDataSource m_linha;
    QString m_pastaLogos;
    bool m_valido = false;
    QString m_erro = QStringLiteral("O boleto ainda não foi preenchido.");
};
