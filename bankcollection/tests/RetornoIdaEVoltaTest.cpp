// A título's number on its whole road, in every bank that prints our slip,
// takes our remittance and sends a return we read: the slip numbers two
// títulos of one account and stores the numbers, the bank's remittance
// writer sends them, and the bank's return, carrying what the remittance
// sent, acts on the título it names. Each bank has a pair of títulos with
// the same document, value and due date, so that only the number tells
// them apart, and a pair that differs in all three.
//
// Per pair: "06" for the second título settles it and leaves the first
// open; on fresh títulos, "02" for both keeps each título's number one the
// bank's later "06" still finds, and that "06" settles the second only.
//
// What a bank writes back is the remittance's field, at the positions the
// return reader reads: as written where the two are the same, right-aligned
// with zeros where the return's field is wider, its last places where it is
// narrower. Where a bank sends no number (Unibanco) or writes back more
// than it was sent (Caixa, its check digit), the case says so.
//
// Every case's outcome is recorded as a property of the test
// (--gtest_output=json), so two builds can be compared case by case.
#include "ExecucaoRetorno.h"
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/DuplicataReceber.h"
#include "bankcollection/ExecucaoRemessa.h"

#include <QRegularExpression>

#include <functional>

namespace idaevolta {

// A printer that takes every slip: the test follows the number, not the paper.
class SaidaAceita : public emissaoboleto::SaidaCobranca {
public:
    bool Imprimir(report::Report&, QString*) override { return true; }
    bool Visualizar(report::Report&, QWidget*, QString*) override { return true; }
    bool ExportarPdf(report::Report&, const QString&, QString*) override { return true; }
    bool Texto(const QString&, const std::function<void(ImpressaoTexto&)>&) override { return true; }
};

struct CasoIdaVolta {
    const char* nome;
    QVariantMap conta;                // the account's Operacoes row, Descricao included
    const char* layoutRemessa;        // the remittance dialog's layout
    // Where the remittance's detail carries the number: the record (CNAB
    // 240: segment P; CNAB 400: lines beginning with `inicioDetalhe`) and
    // the field; posRemessa 0: the bank takes no number.
    bool remessa240;
    const char* inicioDetalhe;
    int posRemessa, largRemessa;
    // The return as arquivoFormas writes it: bank code, family, header
    // fields, the nosso número's field as the reader reads it, the document.
    const char* banco;
    bool de240;
    QList<QPair<int, QString>> cabecalho;
    int posNN, largNN;
    int posDocumento = 59, larguraDocumento = 15;
    int posVencimento = 74, posValor = 82;
    // What the bank writes at posNN from the remittance's field and the
    // título's stored number; empty: the field fitted to largNN.
    std::function<QString(const QString& campo, const QString& guardado)> eco = {};
    // Set where the road cannot be checked, and why; the outcome is still
    // recorded.
    const char* pendencia = nullptr;
};

QString ajustarAoCampo(const QString& campo, int largura)
{
    const QString t = campo.trimmed();
    return t.size() >= largura ? t.right(largura) : t.rightJustified(largura, u'0');
}

const QList<CasoIdaVolta>& casosIdaVolta()
{
    static const QList<CasoIdaVolta> casos = [] {
        const auto conta = [](const char* descricao, QVariantMap m) {
            m.insert(u"Descricao"_qs, QString::fromUtf8(descricao));
            m.insert(u"PreImpresso"_qs, u"F"_qs);
            return m;
        };
        const QList<QPair<int, QString>> agenciaConta240 = {{53, u"01234"_qs}, {59, u"0000000054321"_qs}};
        QList<CasoIdaVolta> c;
        c << CasoIdaVolta{"Bradesco 400",
                          conta("Bradesco", {{"Agencia", "1467"}, {"CC", "19669"}, {"DGCC", "0"}, {"Carteira", "09"},
                                             {"Convenio", "4540691"}}),
                          "", false, "1", 71, 12, "237", false, {{27, u"00000000000004540691"_qs}}, 71, 12, 117, 10};
        c << CasoIdaVolta{"Itaú 400",
                          conta("Banco Itaú S.A.", {{"Agencia", "0730"}, {"CC", "03511"}, {"DGCC", "0"}, {"Carteira", "109"}}),
                          "", false, "1", 63, 8, "341", false, {{27, u"0730000351100"_qs}}, 63, 8, 38, 25};
        c << CasoIdaVolta{"Itaú 240",
                          conta("Banco Itaú S.A.", {{"Agencia", "0730"}, {"CC", "03511"}, {"DGCC", "0"}, {"Carteira", "109"},
                                                    {"LayoutCobranca", "CNAB240"}}),
                          "", true, "", 41, 9, "341", true, {{53, u"00730"_qs}, {59, u"0000000035110"_qs}}, 41, 8};
        c << CasoIdaVolta{"Santander 400",
                          conta("Santander", {{"Agencia", "0730"}, {"CC", "3511"}, {"DGCC", "0"}, {"Convenio", "0282033"},
                                              {"Carteira", "101"}}),
                          "", false, "1", 63, 8, "033", false, {{27, u"073000003511"_qs}}, 63, 8, 38, 25};
        c << CasoIdaVolta{"Santander 240",
                          conta("Santander", {{"Agencia", "0730"}, {"CC", "3511"}, {"DGCC", "0"}, {"Convenio", "0282033"},
                                              {"Carteira", "101"}, {"LayoutCobranca", "CNAB240"}}),
                          "", false, "1", 63, 8, "033", true, {}, 41, 13, 55, 15, 70, 78};
        c << CasoIdaVolta{"Banco do Nordeste 400",
                          conta("Banco do Nordeste", {{"Agencia", "0217"}, {"CC", "0005691"}, {"DGCC", "1"}, {"Carteira", "21"},
                                                      {"Convenio", "1234567"}}),
                          "", false, "1", 63, 8, "004", false, {}, 63, 8, 38, 25};
        // Unibanco's remittance sends no number: the bank knows the slip's
        // from the bar code and writes back its eleven digits.
        c << CasoIdaVolta{"Unibanco 400",
                          conta("Unibanco", {{"Agencia", "0123"}, {"DGAgencia", "4"}, {"CC", "123456"}, {"DGCC", "7"},
                                             {"Carteira", "20"}}),
                          "", false, "1", 0, 0, "409", false, {}, 63, 13, 117, 10,
                          74, 82, [](const QString&, const QString& guardado) { return ajustarAoCampo(guardado, 13); }};
        c << CasoIdaVolta{"Banco Real 240",
                          conta("Banco Real", {{"Agencia", "0501"}, {"CC", "6703255"}, {"DGCC", "1"}, {"Carteira", "57"},
                                               {"LayoutCobranca", "CNAB240"}}),
                          "", false, "1", 63, 9, "356", true, {{53, u"00501"_qs}, {59, u"0000067032551"_qs}}, 45, 13};
        c << CasoIdaVolta{"Banco do Brasil 240, convênio de 7",
                          conta("Banco do Brasil", {{"Agencia", "1234"}, {"DGAgencia", "5"}, {"CC", "54321"}, {"DGCC", "1"},
                                                    {"Convenio", "2354187"}, {"Carteira", "17"}}),
                          "CNAB240", true, "", 38, 20, "001", true, agenciaConta240, 38, 20, 59, 15, 74, 82,
                          // The bank gives back the block the remittance wrote, at the same places.
                          [](const QString& campo, const QString&) { return campo; }};
        c << CasoIdaVolta{"Banco do Brasil 240, convênio de 6",
                          conta("Banco do Brasil", {{"Agencia", "1234"}, {"DGAgencia", "5"}, {"CC", "54321"}, {"DGCC", "1"},
                                                    {"Convenio", "123456"}, {"Carteira", "18"}}),
                          "CNAB240", true, "", 38, 20, "001", true, agenciaConta240, 38, 20, 59, 15, 74, 82,
                          [](const QString& campo, const QString&) { return campo; }};
        // Caixa writes back the portfolio, the fifteen digits and the check
        // digit the remittance left out; the reader takes the last thirteen.
        c << CasoIdaVolta{"Caixa 240, convênio curto",
                          conta("Caixa Econômica Federal", {{"Agencia", "2145"}, {"DGAgencia", "0"}, {"CC", "123"},
                                                            {"Convenio", "123456"}, {"Carteira", "14"}}),
                          "SIGCB", true, "", 41, 17, "104", true, {{53, u"02145"_qs}, {59, u"123456"_qs}}, 45, 13, 59, 15, 74,
                          82, [](const QString& campo, const QString&) { return (campo + Modulo11(campo)).right(13); }};
        c << CasoIdaVolta{"Caixa 240, convênio longo",
                          conta("Caixa Econômica Federal", {{"Agencia", "1565"}, {"DGAgencia", "0"}, {"CC", "123"},
                                                            {"Convenio", "87000000414"}, {"Carteira", "01"}}),
                          "SIGCB", true, "", 41, 17, "104", true, {{53, u"01565"_qs}, {59, u"870000"_qs}}, 45, 13, 59, 15, 74,
                          82, {},
                          "o número de 11 de um convênio longo e o cabeçalho de um convênio de 11 no retorno "
                          "(59-64) não são ditos pela leitura, que põe \"14000\" na frente de todo número"};
        c << CasoIdaVolta{"HSBC 240",
                          conta("HSBC", {{"Agencia", "0123"}, {"CC", "1234567"}, {"DGCC", "1"}, {"Convenio", "12345"},
                                         {"Carteira", "CSB"}, {"LayoutCobranca", "CNAB240"}}),
                          "", false, "1", 63, 11, "399", true, {{53, u"00123"_qs}, {59, u"0000012345671"_qs}}, 45, 13};
        c << CasoIdaVolta{"Sicoob 240",
                          conta("SICOOB", {{"Agencia", "3039"}, {"DGAgencia", "2"}, {"CC", "48981"}, {"DGCC", "6"},
                                           {"Carteira", "1"}, {"LayoutCobranca", "CNAB240"}}),
                          "CNAB240", true, "", 38, 10, "756", true, {{53, u"03039"_qs}, {59, u"0000000489816"_qs}}, 38, 10};
        c << CasoIdaVolta{"Sicredi 240",
                          conta("Sicredi", {{"Agencia", "0039"}, {"CC", "41468"}, {"Convenio", "41468"}, {"Posto", "07"},
                                            {"Carteira", "1"}, {"LayoutCobranca", "CNAB240"}}),
                          "", false, "1", 48, 9, "748", true, {{53, u"00039"_qs}, {59, u"0000000041468"_qs}}, 38, 20};
        c << CasoIdaVolta{"Rural 240",
                          conta("Banco Rural S. A.", {{"Agencia", "0009"}, {"CC", "123456789"}, {"DGCC", "5"}, {"Carteira", "03"},
                                                      {"Convenio", "1234567890"}, {"LayoutCobranca", "CNAB240"}}),
                          "", false, "1", 63, 8, "453", true, {{53, u"00009"_qs}, {59, u"0001234567895"_qs}}, 45, 13,
                          59, 15, 74, 82, {},
                          "a remessa do Rural toma do 5º ao 12º caractere de um número de 12; o boleto guarda 8, e "
                          "quais o banco quer não está assentado: a remessa os recusa"};
        return c;
    }();
    return casos;
}

}

using namespace idaevolta;

template <class B>
class RetornoIdaEVolta : public ExecucaoRetorno<B> {
protected:
    void SetUp() override
    {
        ExecucaoRetorno<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(m_remessas.isValid());
        this->inserir(u"Cad_Empresa"_qs, {{"RazaoSocial", u"Transportadora Exemplo Ltda"_qs},
                                          {"CGC", u"98.765.432/0001-10"_qs}});
        this->inserir(u"Cad_Faturadores"_qs, {{"Faturador", u"BO"_qs}, {"Descricao", u"Boleto"_qs}});
        this->exec(u"UPDATE Cad_Clientes SET CGC = ?, Banco2 = ?, RefPessoal1 = ?, CC2 = ?, RefPessoal2 = ?, AG2 = ? "
                   "WHERE Cliente = '00001'"_qs,
                   {u"12.345.678/0001-90"_qs, u"Rua Ébano, 10"_qs, u"Centro"_qs, u"12245-000"_qs, u"São Paulo"_qs, u"SP"_qs});
    }

    // The two títulos of a pair, numbered by the account's slip; the texts
    // the slips stored, or what refused them.
    QString titulosNumerados(const QString& op, const QString& doc1, const QString& doc2, double valor1, double valor2)
    {
        QStringList r;
        const QList<std::pair<QString, double>> titulos = {{doc1, valor1}, {doc2, valor2}};
        for (const auto& [doc, valor] : titulos) {
            this->inserir(u"CAReceber"_qs, {{"Chave", u"000123"_qs}, {"Cliente", u"00001"_qs}, {"Documento", doc},
                                            {"Emissao", QDate(2026, 11, 2)}, {"Vencimento", QDate(2026, 12, 1)},
                                            {"Valor", valor}, {"Valor2", valor}, {"Portador", op}, {"Tipo", u"BO"_qs}});
            const qint64 chave2 = this->contar(u"SELECT MAX(Chave2) FROM CAReceber"_qs);
            DuplicataReceber d(this->d, m_impressora);
            d.hoje = QDate(2026, 11, 5);
            d.escolherConta = [op](QWidget*) { return std::optional<QString>(op); };
            d.perguntarDesconto = [] { return std::optional<QString>(); };
            QString erro;
            d.aviso = d.erro = [&erro](const QString& t) { erro = t; };
            PedidoDuplicataReceber p;
            p.atual = chave2;
            const ResultadoDuplicataReceber res = d.Executar(p);
            r << (res.impresso ? res.nossoNumero : u"boleto recusado: "_qs + erro + res.erro);
        }
        return r.join(u" | "_qs);
    }

    QString nossoNumeroDe(const QString& doc, int i)
    {
        db::sql::Statement q =
            db::sql::exec(this->d, u"SELECT NossoNumero FROM CAReceber WHERE Documento = ? ORDER BY Chave2"_qs, {doc});
        for (int k = 0; q->next(); ++k)
            if (k == i) return q->value(0).toString();
        return {};
    }

    // The remittance of the account's títulos; the number field of each
    // título's detail record, in the file's order, or what refused the run.
    std::optional<QStringList> remessa(const CasoIdaVolta& c, const QString& op, QString* falha)
    {
        remessa::ParametrosRemessa p;
        p.Operacao = op;
        p.Convenio = c.conta.value(u"Convenio"_qs).toString();
        p.Carteira = c.conta.value(u"Carteira"_qs).toString();
        p.Layout = QString::fromLatin1(c.layoutRemessa);
        p.DataLimite = QDate(2026, 12, 10);
        remessa::OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.agora = QTime(9, 30);
        o.pasta = m_remessas.path();
        const remessa::ResultadoRemessa r = remessa::ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
        if (!r.ok) {
            *falha = r.mensagem;
            return std::nullopt;
        }
        QFile f(r.arquivo);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        QStringList campos;
        for (const QString& l : cp1252::decode(f.readAll()).split(u"\r\n"_qs)) {
            const bool detalhe = c.remessa240 ? l.size() == 240 && l.mid(13, 1) == u"P"
                                              : l.size() == 400 && l.startsWith(QLatin1String(c.inicioDetalhe));
            if (detalhe) campos << (c.posRemessa ? l.mid(c.posRemessa - 1, c.largRemessa) : QString());
        }
        QFile::remove(r.arquivo);
        return campos;
    }

    RespostasRoteirizadas m_respostas;
    SaidaAceita m_impressora;
    QTemporaryDir m_remessas;
};

TYPED_TEST_SUITE(RetornoIdaEVolta, bancoteste::Todos);

TYPED_TEST(RetornoIdaEVolta, CadaTituloNumeradoPeloBoletoEAchadoPeloSeuNumeroNoRetorno)
{
    for (const CasoIdaVolta& c : casosIdaVolta()) {
        struct Par {
            const char* nome;
            QString doc1, doc2;
            double valor1, valor2;
        } pares[] = {{"iguais", u"NF-500"_qs, u"NF-500"_qs, 200, 200}, {"distintos", u"D-1"_qs, u"D-2"_qs, 100, 200}};
        for (const Par& par : pares) {
            for (const bool entrada : {false, true}) {
                const QString caso = QStringLiteral("%1 / %2%3").arg(QString::fromUtf8(c.nome), QLatin1String(par.nome),
                                                                      entrada ? u" / 02 antes do 06"_qs : QString());
                SCOPED_TRACE(caso.toStdString());
                // Each case's account afresh, with its counter where the slips start.
                this->limpar();
                const QString conta = u"40"_qs;
                this->exec(u"DELETE FROM Operacoes WHERE Operacao = ?"_qs, {conta});
                QVariantMap linha = c.conta;
                linha.insert(u"Operacao"_qs, conta);
                linha.insert(u"NN"_qs, 41);
                this->inserir(u"Operacoes"_qs, linha);

                const QString numeros = this->titulosNumerados(conta, par.doc1, par.doc2, par.valor1, par.valor2);
                QString falha;
                const std::optional<QStringList> campos = this->remessa(c, conta, &falha);
                QString resultado = u"boletos{"_qs + numeros + u"} remessa{"_qs
                    + (campos ? campos->join(u'|') : u"recusada: "_qs + falha) + u'}';
                QString r02, r06;
                if (campos && campos->size() == 2) {
                    const QString nn1 = this->nossoNumeroDe(par.doc1, 0), nn2 = this->nossoNumeroDe(par.doc2, par.doc1 == par.doc2);
                    const auto eco = [&](int i, const QString& guardado) {
                        return c.eco ? c.eco((*campos)[i], guardado) : ajustarAoCampo((*campos)[i], c.largNN);
                    };
                    const qint64 c1 = qint64(par.valor1 * 100), c2 = qint64(par.valor2 * 100);
                    if (entrada) {
                        r02 = this->executar(conta.toLatin1().constData(),
                                             arquivoFormas(c, {RegistroFormas{u"02"_qs, eco(0, nn1), par.doc1, c1, 0},
                                                               RegistroFormas{u"02"_qs, eco(1, nn2), par.doc2, c2, 0}}),
                                             {});
                        resultado += u" 02{"_qs + r02 + u'}';
                    }
                    r06 = this->executar(conta.toLatin1().constData(),
                                         arquivoFormas(c, {RegistroFormas{u"06"_qs, eco(1, nn2), par.doc2, c2, c2}}),
                                         par.doc1 == par.doc2 ? QStringList{par.doc1} : QStringList{par.doc1, par.doc2});
                    resultado += u" 06{"_qs + r06 + u'}';
                }
                if (c.pendencia) resultado += u" pendência{"_qs + QString::fromUtf8(c.pendencia) + u'}';
                this->RecordProperty(caso.toStdString(), resultado.toStdString());
                if (c.pendencia) continue;

                // Both slips went out and the remittance carried both títulos.
                EXPECT_FALSE(numeros.contains(u"boleto recusado"_qs)) << numeros.toStdString();
                EXPECT_TRUE(campos && campos->size() == 2) << falha.toStdString();
                if (!campos || campos->size() != 2) continue;
                // The entry confirmations store what each título's record carries.
                if (entrada) {
                    EXPECT_EQ(r02, u" lista{-|-} caixa=0 fim=sucesso"_qs);
                }
                // The second título is settled, the first stays as it was.
                const QString p1 = QRegularExpression::escape(par.doc1), p2 = QRegularExpression::escape(par.doc2);
                const QRegularExpression esperado(
                    QStringLiteral("^%1\\[aberto %2 nn=[^ \\]]+ cob=sim [^\\]]+\\] %3\\[baixado %4 nn=[^ \\]]+ cob=sim [^\\]]+\\] "
                                   "lista\\{-\\} caixa=1 fim=sucesso$")
                        .arg(p1, QString::number(par.valor1, 'f', 2), p2, QString::number(par.valor2, 'f', 2)));
                EXPECT_TRUE(esperado.match(r06).hasMatch()) << r06.toStdString();
            }
        }
    }
}
