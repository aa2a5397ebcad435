// Bank return files over every form a nosso número takes, in every layout
// the carriers' banks send: the number zero (with and without its check
// digit, also beside a título numbered as that digit), numbers of one to nine digits stored with and without their
// check digit beside the título whose number and check digit spell the
// same digits, a real number, one number on two títulos, and none. Each
// record is the target título's; whatever the form, the record acts on that
// título and never on its neighbour, whose value, number and remittance
// date stay as they were.
//
// Every case's outcome is recorded as a property of the test
// (--gtest_output=json), so two builds run over the same generated files
// can be compared case by case.
#include "ExecucaoRetorno.h"

#include <algorithm>
#include <functional>

namespace {

// A layout as the bank writes it, with the forms its slips store.
struct LayoutFormas {
    using Forma = std::function<QString(qint64 n, int dv)>;
    LayoutFormas(const char* nome_, const char* operacao_, const char* banco_, bool de240_, int capacidade_,
                 Forma registro_, Forma comDigito_, std::function<QString(qint64)> semDigito_,
                 QList<QPair<int, QString>> cabecalho_, int posNN_, int posDocumento_, int larguraDocumento_,
                 int posVencimento_ = 74, int posValor_ = 82, QString prefixo_ = {})
        : nome(nome_), operacao(operacao_), banco(banco_), de240(de240_), capacidade(capacidade_),
          registro(std::move(registro_)), comDigito(std::move(comDigito_)), semDigito(std::move(semDigito_)),
          cabecalho(std::move(cabecalho_)), posNN(posNN_), posDocumento(posDocumento_),
          larguraDocumento(larguraDocumento_), posVencimento(posVencimento_), posValor(posValor_),
          prefixo(std::move(prefixo_))
    {
    }
    const char* nome;
    const char* operacao;
    const char* banco;    // the code the file's header opens with
    bool de240;
    int capacidade;       // digits of the number the record's field holds
    // The record's field for number n with check digit dv.
    std::function<QString(qint64 n, int dv)> registro;
    // The título's number as the account's slip stores it, and as a clerk
    // or an entry confirmation stores it without the check digit.
    std::function<QString(qint64 n, int dv)> comDigito;
    std::function<QString(qint64 n)> semDigito;
    // Where the file carries what the reader takes: the header's fields
    // beside the bank's code, the nosso número and the document (CNAB 240:
    // also the due date and the nominal value of segment T).
    QList<QPair<int, QString>> cabecalho;
    int posNN, posDocumento, larguraDocumento;
    int posVencimento, posValor;
    QString prefixo;      // what the reader puts before the field (Caixa)
};

// Every layout the receivables window reads a return of, with the forms the
// account's slip stores (or, for a bank without our slip, the bank's entry
// confirmation and a clerk's typing) and the field the bank writes back.
const QList<LayoutFormas>& layoutsFormas()
{
    static const QList<LayoutFormas> l = [] {
        const auto d = [](qint64 n, int w) { return zerosFormas(n, w); };
        const auto dv = [](int v) { return QString::number(v); };
        const auto numero = [](qint64 n) { return QString::number(n); };
        // The number in a field of its own width and nothing else: the
        // bank's confirmation stores it so, a clerk types it without zeros.
        const auto semDigitoNoCampo = [d](int w) { return LayoutFormas::Forma([d, w](qint64 n, int) { return d(n, w); }); };
        // w digits and the check digit, with or without a "-" between them.
        const auto comDigitoNoFim = [d, dv](int w) {
            return LayoutFormas::Forma([d, dv, w](qint64 n, int v) { return d(n, w) + dv(v); });
        };
        const auto comTraco = [d, dv](int w) {
            return LayoutFormas::Forma([d, dv, w](qint64 n, int v) { return d(n, w) + u'-' + dv(v); });
        };
        const auto zeros = [d](int w) { return std::function<QString(qint64)>([d, w](qint64 n) { return d(n, w); }); };
        const QList<QPair<int, QString>> agenciaConta400 = {{27, u"073000003511"_qs}};
        QList<LayoutFormas> r;
        // Itaú writes eight digits without the check digit; its slip stores "12345678-9".
        r << LayoutFormas{"Itaú 400", "05", "341", false, 8, semDigitoNoCampo(8), comTraco(8), zeros(8),
                          {{27, u"0730000351100"_qs}}, 63, 38, 25};
        // Santander: the whole number and its digit in eight places; the slip stores twelve digits, "-" and the digit.
        r << LayoutFormas{"Santander 400", "07", "033", false, 7, comDigitoNoFim(7), comTraco(12), zeros(12),
                          agenciaConta400, 63, 38, 25};
        // Bradesco: eleven digits and the digit, stored as written.
        r << LayoutFormas{"Bradesco 400", "06", "237", false, 11, comDigitoNoFim(11), comDigitoNoFim(11), zeros(11),
                          {{27, u"00000000000004540691"_qs}}, 71, 117, 10};
        // Safra: eight digits and the digit; the number is what the bank's confirmation stored.
        r << LayoutFormas{"Safra 400", "15", "422", false, 8, comDigitoNoFim(8), comDigitoNoFim(8), zeros(8), {}, 63,
                          117, 10};
        // Banco do Nordeste: seven digits and the digit in eight places; the
        // receivables slip stores them so, the freight and contract slips
        // with a "-" before the digit.
        r << LayoutFormas{"Nordeste 400", "17", "004", false, 7, comDigitoNoFim(7), comDigitoNoFim(7), zeros(7), {}, 63,
                          38, 25};
        r << LayoutFormas{"Nordeste 400, número com traço", "17", "004", false, 7, comDigitoNoFim(7), comTraco(7),
                          zeros(7), {}, 63, 38, 25};
        // Unibanco: the slip's ten digits and the digit, without a "-", in thirteen places.
        r << LayoutFormas{"Unibanco 400", "18", "409", false, 10, comDigitoNoFim(12), comDigitoNoFim(10), zeros(10), {},
                          63, 117, 10};
        // BBV and Bandeirantes print no slip and send no number: the títulos
        // hold what the bank's confirmation wrote, or a clerk typed.
        r << LayoutFormas{"BBV 400", "19", "641", false, 15, semDigitoNoCampo(15), semDigitoNoCampo(15), numero, {}, 68,
                          117, 10};
        r << LayoutFormas{"Bandeirantes 400", "20", "230", false, 13, semDigitoNoCampo(13), semDigitoNoCampo(13),
                          numero, {}, 63, 117, 10};
        // Banco do Brasil: ten digits after the agreement, no check digit.
        r << LayoutFormas{"Banco do Brasil 240", "08", "001", true, 10, semDigitoNoCampo(10), semDigitoNoCampo(10),
                          zeros(10), {{53, u"01234"_qs}, {59, u"0000000054321"_qs}}, 45, 59, 15};
        r << LayoutFormas{"Itaú 240", "16", "341", true, 8, semDigitoNoCampo(8), comTraco(8), zeros(8),
                          {{53, u"00730"_qs}, {59, u"0000000035110"_qs}}, 41, 59, 15};
        // Santander's segment T: twelve digits and the digit at 41-53, the document at 55, due date
        // and value before the usual places.
        r << LayoutFormas{"Santander 240", "09", "033", true, 12, comDigitoNoFim(12), comTraco(12), zeros(12), {}, 41,
                          55, 15, 70, 78};
        // Caixa: the portfolio "14", fifteen digits and the digit; the file
        // carries the last thirteen, the reader puts "14000" back in front.
        r << LayoutFormas{"Caixa 240", "22", "104", true, 12, comDigitoNoFim(12),
                          [d, dv](qint64 n, int v) { return u"14"_qs + d(n, 15) + dv(v); },
                          [d](qint64 n) { return u"14"_qs + d(n, 15); }, {{53, u"01234"_qs}, {59, u"123456"_qs}}, 45,
                          59, 15, 74, 82, u"14000"_qs};
        // Sicoob: seven digits, "-" and the digit on the slip; the remittance
        // sends their digits in ten places at 38, and the bank writes them back.
        r << LayoutFormas{"Sicoob 240", "10", "756", true, 7, comDigitoNoFim(9), comTraco(7), zeros(7),
                          {{53, u"03039"_qs}, {59, u"0000000489816"_qs}}, 38, 59, 15};
        // Sicredi: "yy/2nnnnn-D" on the slip, "yy2nnnnnD" at 38 (a field of zeros carries no number).
        const auto sicredi = [d](qint64 n) { return n == 0 ? d(0, 8) : u"262"_qs + d(n, 5); };
        r << LayoutFormas{"Sicredi 240", "11", "748", true, 5,
                          [sicredi, dv](qint64 n, int v) { return sicredi(n) + dv(v); },
                          [d, dv](qint64 n, int v) { return (n == 0 ? d(0, 8) : u"26/2"_qs + d(n, 5)) + u'-' + dv(v); },
                          [d](qint64 n) { return n == 0 ? d(0, 8) : u"26/2"_qs + d(n, 5); },
                          {{53, u"00039"_qs}, {59, u"0000000041468"_qs}}, 38, 59, 15};
        // HSBC: five digits of the agreement, five of the counter and the
        // digit, without a "-"; the remittance sends the eleven, the bank writes them back.
        r << LayoutFormas{"HSBC 240", "14", "399", true, 10, comDigitoNoFim(12), comDigitoNoFim(10), zeros(10), {}, 45,
                          59, 15};
        // Banco Real: the counter without zeros and without a digit.
        r << LayoutFormas{"Banco Real 240", "21", "356", true, 13, semDigitoNoCampo(13),
                          [numero](qint64 n, int) { return numero(n); }, numero, {}, 45, 59, 15};
        // Banco Rural: seven digits and the digit, without a "-".
        r << LayoutFormas{"Rural 240", "23", "453", true, 7, comDigitoNoFim(12), comDigitoNoFim(7), zeros(7), {}, 45,
                          59, 15};
        // Inter and a bank of no name the reader knows: no slip, no number
        // sent; the títulos hold the bank's confirmation or a clerk's typing.
        r << LayoutFormas{"Inter 240", "24", "077", true, 13, semDigitoNoCampo(13), semDigitoNoCampo(13), numero, {},
                          45, 59, 15};
        r << LayoutFormas{"banco genérico 240", "12", "208", true, 13, semDigitoNoCampo(13), semDigitoNoCampo(13),
                          numero, {{53, u"00001"_qs}, {59, u"0000001100983"_qs}}, 45, 59, 15};
        return r;
    }();
    return l;
}

// A check digit of our own making: the cases need one, not the bank's.
int digitoFormas(qint64 n) { return int((n * 7 + 3) % 10); }

// One form: what the títulos store and what the record carries.
struct FormaNN {
    QString nome;
    QVariant alvo, vizinho;          // NossoNumero of the target (D-2) and of its neighbour
    QString documentoVizinho;        // D-1 comes before the target, D-3 after it
    QString registro;                // the record's field
    bool numeroNoRegistro = true;    // false: the record carries no number ("02" then stores none)
};

QList<FormaNN> formasDoLayout(const LayoutFormas& l)
{
    QList<FormaNN> f;
    const QString zeros = l.registro(0, 0);
    const QString zerosTitulo = l.prefixo + zeros;   // as an entry confirmation stored it
    f << FormaNN{u"zeros"_qs, zerosTitulo, zerosTitulo, u"D-1"_qs, zeros, false};
    f << FormaNN{u"zeros com dígito"_qs, l.comDigito(0, 7), l.comDigito(0, 7), u"D-1"_qs, l.registro(0, 7), false};
    f << FormaNN{u"zeros, outro título numerado 7"_qs, zerosTitulo, l.semDigito(7), u"D-3"_qs, zeros, false};
    f << FormaNN{u"zeros com dígito 7, outro título numerado 7"_qs, zerosTitulo, l.semDigito(7), u"D-3"_qs, l.registro(0, 7),
                 false};
    f << FormaNN{u"zeros, o título sem número, outro numerado 7"_qs, QVariant(), l.semDigito(7), u"D-3"_qs, zeros, false};
    // Numbers of one to nine digits (as many as the field holds); the
    // neighbour's number is this one's digits but the last, and its check
    // digit is that last digit: "7" beside "0-7", "72" beside "7-2".
    const QString digitos = u"723456789"_qs;
    for (int k = 1; k <= 9 && k <= l.capacidade; ++k) {
        const qint64 n = digitos.left(k).toLongLong();
        const QString reg = l.registro(n, digitoFormas(n));
        const QVariant vizinho = l.comDigito(n / 10, int(n % 10));
        f << FormaNN{QStringLiteral("%1 dígito(s) sem dígito verificador").arg(k), l.semDigito(n), vizinho, u"D-1"_qs, reg, true};
        f << FormaNN{QStringLiteral("%1 dígito(s) com dígito verificador").arg(k), l.comDigito(n, digitoFormas(n)), vizinho,
                     u"D-1"_qs, reg, true};
    }
    const qint64 real = u"31415926"_qs.left(std::min(8, l.capacidade)).toLongLong();
    f << FormaNN{u"número real"_qs, l.comDigito(real, digitoFormas(real)), l.comDigito(real + 1, digitoFormas(real + 1)),
                 u"D-1"_qs, l.registro(real, digitoFormas(real)), true};
    f << FormaNN{u"um número em dois títulos"_qs, l.comDigito(real, digitoFormas(real)), l.comDigito(real, digitoFormas(real)),
                 u"D-1"_qs, l.registro(real, digitoFormas(real)), true};
    f << FormaNN{u"nenhum"_qs, QVariant(), QVariant(), u"D-1"_qs, QString(), false};
    return f;
}

}

template <class B>
class RetornoFormas : public ExecucaoRetorno<B> {
protected:
    // Whether the target título's stored number is the record's number, as
    // the account's reading reads both: the same digits, and the same check
    // digit where both carry one.
    bool mesmoNumero(const LayoutFormas& l, const FormaNN& forma)
    {
        if (forma.alvo.isNull()) return false;
        QString erro;
        const std::optional<ContaCobranca> conta = LerContaCobranca(this->d.connection(), QString::fromLatin1(l.operacao), &erro);
        if (!conta) return false;
        const bool comDigito = retorno::NossoNumeroComDigito(
            *conta, l.de240 ? retorno::Familia::CNAB240 : retorno::Familia::CNAB400, receivables::JanelaCobranca::Receber);
        const retorno::NossoNumeroLido r = retorno::LerNossoNumeroRegistro(l.prefixo + forma.registro, comDigito);
        for (const retorno::NossoNumeroLido& t : retorno::LeiturasNossoNumeroTitulo(forma.alvo.toString(), comDigito)) {
            if (t.alternativa && t.largura != r.largura) continue;
            if (!r.numero.isEmpty() && t.numero == r.numero && (r.digito.isEmpty() || t.digito.isEmpty() || r.digito == t.digito))
                return true;
        }
        return false;
    }

    void titulo(const char* op, const QString& documento, const QVariant& nn, double valor)
    {
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", u"000123"_qs}, {"Cliente", u"00001"_qs}, {"Documento", documento}, {"NossoNumero", nn},
                       {"Emissao", QDate(2026, 11, 2)}, {"Vencimento", QDate(2026, 12, 1)}, {"Valor", valor},
                       {"Valor2", valor}, {"Portador", QString::fromLatin1(op)}, {"Cobranca", QDate(2026, 11, 3)}});
    }
};

TYPED_TEST_SUITE(RetornoFormas, bancoteste::Todos);

TYPED_TEST(RetornoFormas, CadaRegistroAgeSobreSeuTituloEmTodaFormaDeNossoNumero)
{
    struct Tipo {
        const char* nome;
        QList<const char*> codigos;
    } tipos[] = {{"02", {"02"}}, {"03", {"03"}}, {"06", {"06"}}, {"09", {"09"}}, {"06 duas vezes", {"06", "06"}}};
    for (const LayoutFormas& l : layoutsFormas()) {
        for (const FormaNN& forma : formasDoLayout(l)) {
            for (const Tipo& tipo : tipos) {
                const QString caso = QStringLiteral("%1 / %2 / %3").arg(QString::fromUtf8(l.nome), forma.nome,
                                                                          QString::fromLatin1(tipo.nome));
                SCOPED_TRACE(caso.toStdString());
                this->limpar();
                this->titulo(l.operacao, forma.documentoVizinho, forma.vizinho, 100);
                this->titulo(l.operacao, u"D-2"_qs, forma.alvo, 200);
                QList<RegistroFormas> regs;
                for (const char* c : tipo.codigos)
                    regs << RegistroFormas{QString::fromLatin1(c), forma.registro, u"D-2"_qs, 20000,
                                           QLatin1String(c) == u"06" ? 20000 : 0};
                const QString r = this->executar(l.operacao, arquivoFormas(l, regs), {u"D-1"_qs, u"D-2"_qs, u"D-3"_qs});
                this->RecordProperty(caso.toStdString(), r.toStdString());

                // What the record must do to its título, and nothing to the neighbour.
                const QString vizinho = QStringLiteral("%1[aberto 100.00 nn=%2 cob=sim -]")
                                            .arg(forma.documentoVizinho,
                                                 forma.vizinho.isNull() ? u"nulo"_qs : forma.vizinho.toString());
                const QString nnAlvo = forma.alvo.isNull() ? u"nulo"_qs : forma.alvo.toString();
                const QString codigo = QString::fromLatin1(tipo.codigos.first());
                QString alvo, notas = u"-"_qs, fim = u"sucesso"_qs;
                int caixa = 0;
                if (codigo == u"02" && !forma.numeroNoRegistro) {
                    alvo = QStringLiteral("D-2[aberto 200.00 nn=%1 cob=sim -]").arg(nnAlvo);
                    notas = retorno::NotaNossoNumeroInvalido;
                    fim = u"registros não aplicados"_qs;
                } else if (codigo == u"02") {
                    // The record's number, unless the título already holds
                    // that same number: then it keeps its own text.
                    alvo = QStringLiteral("D-2[aberto 200.00 nn=%1 cob=sim Ocorr.: 02]")
                               .arg(this->mesmoNumero(l, forma) ? forma.alvo.toString() : l.prefixo + forma.registro);
                } else if (codigo == u"03") {
                    alvo = QStringLiteral("D-2[aberto 200.00 nn=%1 cob=não -]").arg(nnAlvo);
                } else if (codigo == u"06") {
                    alvo = QStringLiteral("D-2[baixado 200.00 nn=%1 cob=sim -]").arg(nnAlvo);
                    caixa = 1;
                    if (tipo.codigos.size() == 2) notas += u'|' + retorno::NotaJaBaixado;
                } else {
                    alvo = QStringLiteral("D-2[aberto 200.00 nn=%1 cob=sim -]").arg(nnAlvo);
                }
                const QString esperado = (forma.documentoVizinho < u"D-2"_qs ? vizinho + u' ' + alvo : alvo + u' ' + vizinho)
                    + u" lista{"_qs + notas + u"} caixa="_qs + QString::number(caixa) + u" fim="_qs + fim;
                EXPECT_EQ(r, esperado);
            }
        }
    }
}
