// A título's number on its whole road, in every bank and layout whose
// remittance we write and whose return we read, from every paper that gives
// a título its number: the receivables window's slip, the freight
// document's, the contract's, and each window's slip on the bank's
// pre-printed form. Per bank, layout and paper, two títulos of one account
// (a pair with the same document, value and due date, so that only the
// number tells them apart, and a pair that differs in all three) go
// through:
//
//   first print   the slip's number: the bar code's, the stored one;
//   second copy   printed again at once: the same paper, the same number;
//   remittance    of the day the slips were printed: the number field of
//                 each título's detail;
//   "02"          (second scenario) the bank confirms both entries with
//                 what it was sent: each título keeps a number that is the
//                 same number, and a copy printed after it is the first
//                 paper again;
//   "06"          the bank pays the second título: it is settled, the
//                 first stays open.
//
// The number in the bar code = the remittance's = the one the return finds
// = the second copy's. A paper that gives no number (a pre-printed form
// whose number is not the bank's) sends none; the bank's own number comes
// back in its "02". What a bank writes back is the remittance's field at the
// positions the return reader reads (right-aligned with zeros where the
// return's field is wider, its last places where it is narrower), or what
// the case says.
//
// Every case's outcome is recorded as a property of the test
// (--gtest_output=json), so two builds can be compared case by case.
#include "ExecucaoRetorno.h"
#include "FixturaCobranca.h"
#include "bankcollection/BoletoContrato.h"
#include "bankcollection/BoletoFrete.h"
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/DuplicataReceber.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "platform/report/Report.h"

#include <QRegularExpression>

#include <functional>
#include <map>
#include <optional>

namespace idaevolta {

// A printer that takes every paper and keeps what it printed: a layout's
// text (the digitable line and the number box among it), a text form's
// bytes.
class SaidaGuarda : public emissaoboleto::SaidaCobranca {
public:
    bool Imprimir(report::Report& r, QString*) override
    {
        if (!r.prepared()) r.prepare();
        papeis << r.textLines().join(u'\n');
        return true;
    }
    bool Visualizar(report::Report& r, QWidget*, QString* e) override { return Imprimir(r, e); }
    bool ExportarPdf(report::Report& r, const QString&, QString* e) override { return Imprimir(r, e); }
    bool Texto(const QString&, const std::function<void(ImpressaoTexto&)>& forma) override
    {
        papeis << QString::fromLatin1(fixturacobranca::Impresso(forma).toPercentEncoding(" ,.:/-;$()%"));
        return true;
    }
    QStringList papeis;
};

// The papers that give a título its number.
enum class Fonte { Receber, Frete, Contrato, PreImpressoReceber, PreImpressoFrete, PreImpressoContrato };
const Fonte kFontes[] = {Fonte::Receber, Fonte::Frete, Fonte::Contrato,
                         Fonte::PreImpressoReceber, Fonte::PreImpressoFrete, Fonte::PreImpressoContrato};

QString nomeFonte(Fonte f)
{
    switch (f) {
    case Fonte::Receber: return u"receber"_qs;
    case Fonte::Frete: return u"frete"_qs;
    case Fonte::Contrato: return u"contrato"_qs;
    case Fonte::PreImpressoReceber: return u"pré-impresso receber"_qs;
    case Fonte::PreImpressoFrete: return u"pré-impresso frete"_qs;
    case Fonte::PreImpressoContrato: return u"pré-impresso contrato"_qs;
    }
    return {};
}
bool deContrato(Fonte f) { return f == Fonte::Contrato || f == Fonte::PreImpressoContrato; }
bool preImpresso(Fonte f) { return f == Fonte::PreImpressoReceber || f == Fonte::PreImpressoFrete || f == Fonte::PreImpressoContrato; }
bool deFrete(Fonte f) { return f == Fonte::Frete || f == Fonte::PreImpressoFrete; }

// A number as the two sides of a comparison read it: digits without the
// leading zeros, and the check digit where that side carries one.
struct Numero {
    QString numero, digito;
    bool vazio() const { return numero.isEmpty(); }
    QString texto() const { return numero.isEmpty() ? u"-"_qs : digito.isEmpty() ? numero : numero + u'/' + digito; }
};

Numero numeroDe(const QString& digitos, const QString& digito = {})
{
    qsizetype i = 0;
    while (i < digitos.size() && digitos[i] == u'0') ++i;
    return {digitos.mid(i), digito};
}

// The same number: equal digits, and equal check digits where both carry one.
bool mesmoNumero(const Numero& a, const Numero& b)
{
    return !a.vazio() && a.numero == b.numero && (a.digito.isEmpty() || b.digito.isEmpty() || a.digito == b.digito);
}

// Whether a stored text is the number `n`: read as the return reads a
// título's number, with or without its last digit taken as the check digit.
bool guardadoE(const QString& guardado, const Numero& n)
{
    for (const bool comDigito : {false, true})
        for (const retorno::NossoNumeroLido& l : retorno::LeiturasNossoNumeroTitulo(guardado, comDigito))
            if (mesmoNumero({l.numero, l.digito}, n)) return true;
    return false;
}

// The nosso número in a slip's bar code, where the bank's free field puts
// it (positions of the 25 digits after the due factor and the amount); an
// empty number where the free field carries none.
Numero numeroNoCodigo(Banco b, Fonte f, const QVariantMap& conta, const QString& codigo)
{
    const QString ff = codigo.mid(19, 25);
    const QString convenio = conta.value(u"Convenio"_qs).toString();
    const bool frete = f == Fonte::Frete, contrato = f == Fonte::Contrato;
    switch (b) {
    case Banco::Bradesco: return numeroDe(ff.mid(6, 11));
    case Banco::Itau: return numeroDe(ff.mid(3, 8), ff.mid(11, 1));
    case Banco::Nordeste: return numeroDe(ff.mid(12, 7), ff.mid(19, 1));
    case Banco::Unibanco: return numeroDe(ff.mid(13, 10), ff.mid(23, 1));
    case Banco::Real: return numeroDe(ff.mid(12, 13));
    case Banco::BancoDoBrasil:
        return convenio.size() == 6 && !frete && !contrato ? numeroDe(ff.mid(6, 5)) : numeroDe(ff.mid(13, 10));
    case Banco::HSBC:
        // The freight slip carries the document's number; the contract's the
        // stored number read as a number.
        if (frete) return {};
        if (contrato) return numeroDe(ff.mid(7, 13));
        return numeroDe(ff.mid(0, 10), ff.mid(10, 1));
    case Banco::Caixa:
        if (frete || convenio.size() >= 11) return numeroDe(ff.mid(0, 10));
        return numeroDe(ff.mid(10, 1) + ff.mid(14, 1) + ff.mid(7, 3) + ff.mid(11, 3) + ff.mid(15, 9));
    case Banco::Sicoob: return numeroDe(ff.mid(14, 7), ff.mid(21, 1));
    case Banco::Rural: return numeroDe(ff.mid(14, 7), ff.mid(21, 1));
    case Banco::Santander: return numeroDe(ff.mid(8, 12), ff.mid(20, 1));
    case Banco::Sicredi: return numeroDe(ff.mid(2, 8), ff.mid(10, 1));
    default: return {};
    }
}

QString ajustarAoCampo(const QString& campo, int largura)
{
    const QString t = campo.trimmed();
    return t.size() >= largura ? t.right(largura) : t.rightJustified(largura, u'0');
}

bool temNumero(const QString& campo) { return !numeroDe(SomenteNumeros(campo)).vazio(); }

// One window's road for a bank and layout: where its remittance's detail
// carries the number, and how the bank's return is written for the reader.
struct Estrada {
    bool remessa240 = false;        // the detail is segment P (else a line beginning with inicioDetalhe)
    const char* inicioDetalhe = "1";
    int posRemessa = 0, largRemessa = 0;   // 0: the remittance sends no number
    bool remessaComDigito = false;  // the field ends with the number's check digit
    int convenioNaRemessa = 0;      // the field begins with the agreement (its length)
    // The return as arquivoFormas writes it.
    bool de240 = false;
    QList<QPair<int, QString>> cabecalho;
    int posNN = 0, largNN = 0;
    int posDocumento = 59, larguraDocumento = 15;
    int posVencimento = 74, posValor = 82;
    // What the bank writes back at posNN, from the remittance's field (empty
    // when it sent none) and the título's stored number; unset: the field
    // fitted to largNN, or, when the remittance sent no number, the stored
    // one, or else a number of the bank's own.
    std::function<QString(const QString& campo, const QString& guardado, int i)> eco = {};
};

struct CasoIdaVolta {
    const char* nome;
    QVariantMap conta;              // the account's Operacoes row, Descricao included
    const char* layoutRemessa;      // the remittance dialog's layout
    std::optional<Estrada> receber = {}, contratos = {};
    // Papers whose road cannot hold, and why; the outcome is still recorded.
    std::map<Fonte, const char*> pendencias = {};
    const char* banco = "";         // the bank's code in the return files
};

Estrada estrada400(int posRemessa, int largRemessa, bool comDigito, QList<QPair<int, QString>> cabecalho, int posNN,
                   int largNN, int posDocumento, int larguraDocumento)
{
    Estrada e;
    e.posRemessa = posRemessa;
    e.largRemessa = largRemessa;
    e.remessaComDigito = comDigito;
    e.cabecalho = std::move(cabecalho);
    e.posNN = posNN;
    e.largNN = largNN;
    e.posDocumento = posDocumento;
    e.larguraDocumento = larguraDocumento;
    return e;
}

// The contract reader's CNAB 400: the number at 63-75 (or the bank's own
// places), the document (the título's key) at 38-62.
Estrada contrato400(Estrada e, int posNN = 63, int largNN = 13)
{
    e.posNN = posNN;
    e.largNN = largNN;
    e.posDocumento = 38;
    e.larguraDocumento = 25;
    e.de240 = false;
    return e;
}

// The road up to the remittance holds; the return's is not settled.
const char* const kCabecalhoConvenioLongo =
    "o cabeçalho do retorno da Caixa para um convênio de 11 não é assentado: a leitura confere o convênio inteiro com "
    "as seis posições 59-64 e recusa o arquivo como de outra conta";

const QList<CasoIdaVolta>& casosIdaVolta()
{
    static const QList<CasoIdaVolta> casos = [] {
        const auto conta = [](const char* descricao, QVariantMap m) {
            m.insert(u"Descricao"_qs, QString::fromUtf8(descricao));
            return m;
        };
        const QList<QPair<int, QString>> agenciaConta240 = {{53, u"01234"_qs}, {59, u"0000000054321"_qs}};
        QList<CasoIdaVolta> c;
        {
            CasoIdaVolta k{"Bradesco 400",
                           conta("Bradesco", {{"Agencia", "1467"}, {"CC", "19669"}, {"DGCC", "0"}, {"Carteira", "09"},
                                              {"Convenio", "4540691"}}),
                           ""};
            k.banco = "237";
            k.receber = estrada400(71, 12, true, {{27, u"00000000000004540691"_qs}}, 71, 12, 117, 10);
            k.contratos = contrato400(*k.receber, 71, 12);
            c << k;
        }
        {
            CasoIdaVolta k{"Itaú 400",
                           conta("Banco Itaú S.A.", {{"Agencia", "0730"}, {"CC", "03511"}, {"DGCC", "0"}, {"Carteira", "109"}}),
                           ""};
            k.banco = "341";
            k.receber = estrada400(63, 8, false, {{27, u"0730000351100"_qs}}, 63, 8, 38, 25);
            k.contratos = contrato400(*k.receber, 63, 8);
            c << k;
        }
        {
            CasoIdaVolta k{"Itaú 240",
                           conta("Banco Itaú S.A.", {{"Agencia", "0730"}, {"CC", "03511"}, {"DGCC", "0"}, {"Carteira", "109"},
                                                     {"LayoutCobranca", "CNAB240"}}),
                           ""};
            k.banco = "341";
            Estrada e;
            e.remessa240 = true;
            e.posRemessa = 41;
            e.largRemessa = 9;
            e.de240 = true;
            e.cabecalho = {{53, u"00730"_qs}, {59, u"0000000035110"_qs}};
            e.posNN = 41;
            e.largNN = 8;
            k.receber = e;
            c << k;
        }
        {
            CasoIdaVolta k{"Santander 400",
                           conta("Santander", {{"Agencia", "0730"}, {"CC", "3511"}, {"DGCC", "0"}, {"Convenio", "0282033"},
                                               {"Carteira", "101"}}),
                           ""};
            k.banco = "033";
            k.receber = estrada400(63, 8, true, {{27, u"073000003511"_qs}}, 63, 8, 38, 25);
            // The bank's eight places, then blanks (its files have them so).
            k.contratos = contrato400(*k.receber, 63, 8);
            c << k;
        }
        {
            CasoIdaVolta k{"Santander 240",
                           conta("Santander", {{"Agencia", "0730"}, {"CC", "3511"}, {"DGCC", "0"}, {"Convenio", "0282033"},
                                               {"Carteira", "101"}, {"LayoutCobranca", "CNAB240"}}),
                           ""};
            k.banco = "033";
            Estrada e = estrada400(63, 8, true, {}, 41, 13, 55, 15);
            e.de240 = true;
            e.posVencimento = 70;
            e.posValor = 78;
            k.receber = e;
            c << k;
        }
        {
            CasoIdaVolta k{"Banco do Nordeste 400",
                           conta("Banco do Nordeste", {{"Agencia", "0217"}, {"CC", "0005691"}, {"DGCC", "1"}, {"Carteira", "21"},
                                                       {"Convenio", "1234567"}}),
                           ""};
            k.banco = "004";
            k.receber = estrada400(63, 8, true, {}, 63, 8, 38, 25);
            // The bank's eight places, then five zeros, as its files have them.
            k.contratos = contrato400(*k.receber, 63, 13);
            k.contratos->eco = [](const QString& campo, const QString& guardado, int i) {
                const QString n = temNumero(campo) ? campo : temNumero(guardado) ? SomenteNumeros(guardado)
                                                                                 : u"7"_qs + QString::number(i + 1);
                return ajustarAoCampo(n, 8) + u"00000"_qs;
            };
            c << k;
        }
        {
            // Unibanco's remittance sends no number: the bank knows the
            // slip's from the bar code and writes back its eleven digits.
            CasoIdaVolta k{"Unibanco 400",
                           conta("Unibanco", {{"Agencia", "0123"}, {"DGAgencia", "4"}, {"CC", "123456"}, {"DGCC", "7"},
                                              {"Carteira", "20"}}),
                           ""};
            k.banco = "409";
            k.receber = estrada400(0, 0, false, {}, 63, 13, 117, 10);
            c << k;
        }
        {
            CasoIdaVolta k{"Banco Real 240",
                           conta("Banco Real", {{"Agencia", "0501"}, {"CC", "6703255"}, {"DGCC", "1"}, {"Carteira", "57"},
                                                {"LayoutCobranca", "CNAB240"}}),
                           ""};
            k.banco = "356";
            Estrada e = estrada400(63, 9, false, {{53, u"00501"_qs}, {59, u"0000067032551"_qs}}, 45, 13, 59, 15);
            e.de240 = true;
            k.receber = e;
            // The contract remittance sends no number; the contract reader
            // reads Real's returns as CNAB 400.
            k.contratos = contrato400(estrada400(0, 0, false, {}, 63, 13, 38, 25));
            c << k;
        }
        const auto bb = [&](const char* nome, const char* convenio, const char* carteira, const char* layout,
                            Estrada remessa, std::optional<Estrada> contratos) {
            CasoIdaVolta k{nome,
                           conta("Banco do Brasil", {{"Agencia", "1234"}, {"DGAgencia", "5"}, {"CC", "54321"}, {"DGCC", "1"},
                                                     {"Convenio", convenio}, {"Carteira", carteira}}),
                           layout};
            k.banco = "001";
            // Whatever the layout, the bank's return is CNAB 240 and gives
            // back at 38-57 the agreement and the number.
            const auto devolveBloco = [](Estrada e, const QString& convenio) {
                e.de240 = true;
                e.cabecalho = {{53, u"01234"_qs}, {59, u"0000000054321"_qs}};
                e.posNN = 38;
                e.largNN = 20;
                e.posDocumento = 59;
                e.larguraDocumento = 15;
                e.eco = [convenio](const QString& campo, const QString& guardado, int i) {
                    if (campo.startsWith(convenio) && temNumero(campo.mid(convenio.size())))
                        return campo.leftJustified(20, u' ').left(20);
                    const QString n = temNumero(guardado) ? SomenteNumeros(guardado) : u"7"_qs + QString::number(i + 1);
                    return convenio.size() == 6
                        ? (convenio + n.right(5).rightJustified(5, u'0') + Modulo11BB(convenio + n.right(5).rightJustified(5, u'0')))
                              .leftJustified(20, u' ')
                        : (convenio + n.rightJustified(17 - int(convenio.size()), u'0')).leftJustified(20, u' ');
                };
                return e;
            };
            const QString conv = QString::fromLatin1(convenio);
            if (conv.size() != 7) {
                static const char* const soDeSete = "as cópias do frete e do contrato do Banco do Brasil só têm a forma do "
                                                    "convênio de 7 (\"000000\", o convênio e 10 dígitos no campo livre)";
                k.pendencias = {{Fonte::Frete, soDeSete}, {Fonte::Contrato, soDeSete}};
            }
            k.receber = devolveBloco(remessa, conv);
            if (contratos) k.contratos = devolveBloco(*contratos, conv);
            return k;
        };
        Estrada bb240;
        bb240.remessa240 = true;
        bb240.posRemessa = 38;
        bb240.largRemessa = 20;
        {
            Estrada e = bb240;
            e.convenioNaRemessa = 7;
            c << bb("Banco do Brasil 240, convênio de 7", "2354187", "17", "CNAB240", e, e);
        }
        {
            Estrada e = bb240;
            e.convenioNaRemessa = 6;
            e.remessaComDigito = true;
            Estrada contrato = bb240;
            contrato.convenioNaRemessa = 6;
            c << bb("Banco do Brasil 240, convênio de 6", "123456", "18", "CNAB240", e, contrato);
        }
        {
            // The CNAB 400 of agreements of seven: 64-70 the agreement, 71-80
            // the number.
            Estrada e;
            e.inicioDetalhe = "7";
            e.posRemessa = 64;
            e.largRemessa = 17;
            e.convenioNaRemessa = 7;
            // The contract window writes CBR641 records for it, which take
            // agreements of six only: its road is the CBR641 row's.
            c << bb("Banco do Brasil CNAB400, convênio de 7", "2354187", "17", "CNAB400", e, std::nullopt);
        }
        {
            // CBR641: 63-74 the stored number as text.
            Estrada e;
            e.inicioDetalhe = "1";
            e.posRemessa = 63;
            e.largRemessa = 12;
            Estrada contrato;
            contrato.inicioDetalhe = "1";
            CasoIdaVolta k = bb("Banco do Brasil CBR641, convênio de 6", "123456", "018", "CBR641", e, contrato);
            c << k;
        }
        {
            // CBR454: the agreement and the layout's own sequence at 182-192.
            Estrada e;
            e.inicioDetalhe = "1";
            e.posRemessa = 182;
            e.largRemessa = 11;
            e.convenioNaRemessa = 6;
            CasoIdaVolta k = bb("Banco do Brasil CBR454, convênio de 6", "123456", "018", "CBR454", e, e);
            k.pendencias[Fonte::Receber] = "o CBR454 numera os títulos pela sua própria sequência, não pelo número do boleto";
            c << k;
        }
        const auto caixa = [&](const char* nome, QVariantMap m, const char* layout, bool sicob) {
            CasoIdaVolta k{nome, conta("Caixa Econômica Federal", m), layout};
            k.banco = "104";
            Estrada e;
            e.remessa240 = true;
            e.posRemessa = sicob ? 48 : 41;
            e.largRemessa = sicob ? 10 : 17;
            e.de240 = true;
            e.cabecalho = {{53, u"0"_qs + m.value(u"Agencia"_qs).toString()}, {59, m.value(u"Convenio"_qs).toString().left(6)}};
            e.posNN = 45;
            e.largNN = 13;
            // Caixa writes back the number it registered with the check
            // digit the slip printed after it (a number of its own, with
            // its digit, for a título sent without one); the reader puts
            // the portfolio and zeros ("14000") in front of the last
            // thirteen places.
            e.eco = [](const QString&, const QString& guardado, int i) {
                QString n = SomenteNumeros(guardado);
                if (!temNumero(n)) {
                    n = u"147"_qs + QString::number(i + 1).rightJustified(14, u'0');
                    n += Modulo11(n);
                }
                return n.right(13).rightJustified(13, u'0');
            };
            k.receber = e;
            k.contratos = e;
            return k;
        };
        c << caixa("Caixa 240 SIGCB, convênio curto",
                   {{"Agencia", "2145"}, {"DGAgencia", "0"}, {"CC", "123"}, {"DGCC", "0"}, {"Convenio", "123456"}, {"Carteira", "14"}}, "SIGCB",
                   false);
        {
            CasoIdaVolta k = caixa("Caixa 240 SIGCB, convênio longo",
                                   {{"Agencia", "1565"}, {"DGAgencia", "0"}, {"CC", "123"}, {"DGCC", "0"}, {"Convenio", "87000000414"},
                                    {"Carteira", "01"}},
                                   "SIGCB", false);
            for (const Fonte f : kFontes) k.pendencias[f] = kCabecalhoConvenioLongo;
            c << k;
        }
        {
            CasoIdaVolta k = caixa("Caixa 240 SICOB, convênio curto",
                                   {{"Agencia", "2145"}, {"DGAgencia", "0"}, {"CC", "123"}, {"DGCC", "0"}, {"Convenio", "123456"},
                                    {"Carteira", "14"}},
                                   "SICOB", true);
            static const char* const formaSigcb = "o boleto de um convênio curto traz o número do SIGCB (17 dígitos): o SICOB "
                                                  "leva 10, e a remessa o recusa";
            k.pendencias = {{Fonte::Receber, formaSigcb}, {Fonte::Contrato, formaSigcb}};
            c << k;
        }
        {
            CasoIdaVolta k = caixa("Caixa 240 SICOB, convênio longo",
                                   {{"Agencia", "1565"}, {"DGAgencia", "0"}, {"CC", "123"}, {"DGCC", "0"}, {"Convenio", "87000000414"},
                                    {"Carteira", "01"}},
                                   "SICOB", true);
            for (const Fonte f : kFontes) k.pendencias[f] = kCabecalhoConvenioLongo;
            c << k;
        }
        {
            CasoIdaVolta k{"HSBC 240",
                           conta("HSBC", {{"Agencia", "0123"}, {"CC", "1234567"}, {"DGCC", "1"}, {"Convenio", "12345"},
                                          {"Carteira", "CSB"}, {"LayoutCobranca", "CNAB240"}}),
                           ""};
            k.banco = "399";
            Estrada e = estrada400(63, 11, true, {{53, u"00123"_qs}, {59, u"0000012345671"_qs}}, 45, 13, 59, 15);
            e.de240 = true;
            k.receber = e;
            k.pendencias = {{Fonte::Frete, "o boleto do frete do HSBC é de cobrança não registrada: o código de barras leva "
                                           "o número do documento e agência e conta em 7 posições (conta de 3 dígitos)"}};
            c << k;
        }
        {
            CasoIdaVolta k{"Sicoob 240",
                           conta("SICOOB", {{"Agencia", "3039"}, {"DGAgencia", "2"}, {"CC", "48981"}, {"DGCC", "6"},
                                            {"Carteira", "1"}, {"LayoutCobranca", "CNAB240"}}),
                           ""};
            k.banco = "756";
            Estrada e;
            e.remessa240 = true;
            e.posRemessa = 38;
            e.largRemessa = 10;
            e.remessaComDigito = true;
            e.de240 = true;
            e.cabecalho = {{53, u"03039"_qs}, {59, u"0000000489816"_qs}};
            e.posNN = 38;
            e.largNN = 10;
            k.receber = e;
            c << k;
        }
        {
            CasoIdaVolta k{"Sicredi 240",
                           conta("Sicredi", {{"Agencia", "0039"}, {"CC", "41468"}, {"Convenio", "41468"}, {"Posto", "07"},
                                             {"Carteira", "1"}, {"LayoutCobranca", "CNAB240"}}),
                           ""};
            k.banco = "748";
            Estrada e = estrada400(48, 9, true, {{53, u"00039"_qs}, {59, u"0000000041468"_qs}}, 38, 20, 59, 15);
            e.de240 = true;
            k.receber = e;
            c << k;
        }
        {
            CasoIdaVolta k{"Rural 240",
                           conta("Banco Rural S. A.", {{"Agencia", "0009"}, {"CC", "123456789"}, {"DGCC", "5"}, {"Carteira", "03"},
                                                       {"Convenio", "1234567890"}, {"LayoutCobranca", "CNAB240"}}),
                           ""};
            k.banco = "453";
            Estrada e = estrada400(63, 8, true, {{53, u"00009"_qs}, {59, u"0001234567895"_qs}}, 45, 13, 59, 15);
            e.de240 = true;
            k.receber = e;
            k.pendencias = {{Fonte::Receber, "a remessa do Rural toma do 5º ao 12º caractere de um número de 12; o boleto "
                                             "guarda 8, e quais o banco quer não está assentado: a remessa os recusa"}};
            c << k;
        }
        {
            // No layout slip: the pre-printed form is Safra's paper; its
            // number is eight digits and their check digit.
            CasoIdaVolta k{"Safra 400", conta("Banco Safra S. A.", {{"Agencia", "0123"}, {"CC", "12345678"}, {"DGCC", "9"},
                                                                   {"Carteira", "1"}}),
                           ""};
            k.banco = "422";
            k.receber = estrada400(63, 9, true, {}, 63, 13, 117, 10);
            c << k;
        }
        {
            CasoIdaVolta k{"BBV 400", conta("BBV Banco", {{"Agencia", "0123"}, {"DGAgencia", "1"}, {"CC", "1234567"}, {"DGCC", "8"},
                                                        {"Convenio", "123456"}, {"Carteira", "001"}}),
                           ""};
            k.banco = "641";
            k.receber = estrada400(0, 0, false, {}, 68, 15, 117, 10);
            c << k;
        }
        {
            CasoIdaVolta k{"Bandeirantes 400", conta("Banco Bandeirantes S/A", {{"Agencia", "1234"}, {"CC", "56789012"},
                                                                              {"DGCC", "3"}, {"Carteira", "1"}}),
                           ""};
            k.banco = "230";
            k.receber = estrada400(0, 0, false, {}, 63, 13, 117, 10);
            c << k;
        }
        {
            CasoIdaVolta k{"Inter 400", conta("Inter", {{"Agencia", "0001"}, {"CC", "1234567"}, {"DGCC", "8"},
                                                      {"Carteira", "112"}}),
                           ""};
            k.banco = "077";
            k.contratos = contrato400(estrada400(0, 0, false, {}, 63, 13, 38, 25));
            c << k;
        }
        return c;
    }();
    return casos;
}

// The banks whose remittance we write and whose returns we do not read:
// their road ends at the remittance.
const QList<Banco> kSemLeituraDeRetorno = {Banco::BradescoTele, Banco::Bicbanco, Banco::Daycoval, Banco::Fibra,
                                           Banco::Conciliadora};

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
                                          {"CGC", u"98.765.432/0001-10"_qs}, {"Endereco", u"Rua das Acácias, 45"_qs},
                                          {"Bairro", u"Centro"_qs}, {"Cidade", u"Campinas"_qs}, {"UF", u"SP"_qs},
                                          {"CEP", u"13010-000"_qs}});
        this->inserir(u"Cad_Faturadores"_qs, {{"Faturador", u"BO"_qs}, {"Descricao", u"Boleto"_qs}, {"Boleto", u"T"_qs}});
        this->exec(u"UPDATE Cad_Clientes SET CGC = ?, Banco2 = ?, RefPessoal1 = ?, CC2 = ?, RefPessoal2 = ?, AG2 = ? "
                   "WHERE Cliente = '00001'"_qs,
                   {u"12.345.678/0001-90"_qs, u"Rua Ébano, 10"_qs, u"Centro"_qs, u"12245-000"_qs, u"São Paulo"_qs, u"SP"_qs});
        // The freight document whose instalments the freight slips print.
        this->inserir(u"Vendas"_qs, {{"Chave", u"000700"_qs}, {"Documento", u"5001"_qs}, {"Cliente", u"00001"_qs},
                                     {"Emissao", QDate(2026, 11, 2)}, {"TpRecebimento", u"BO"_qs}});
    }

    // The two títulos of a pair; their keys.
    QList<qint64> titulos(Fonte f, const QString& op, const QList<std::pair<QString, double>>& pares)
    {
        QList<qint64> chaves;
        for (const auto& [doc, valor] : pares) {
            if (deContrato(f)) {
                this->inserir(u"Contratos"_qs, {{"Chave", u"00001"_qs}, {"Documento", doc}, {"Cliente", u"00001"_qs},
                                                {"Emissao", QDate(2026, 11, 2)}, {"Vencimento", QDate(2026, 12, 1)},
                                                {"Valor", valor}, {"Portador", op}, {"Servico", u"MANUT"_qs}});
                chaves << this->contar(u"SELECT MAX(Chave2) FROM Contratos"_qs);
                continue;
            }
            bancoteste::Valores v{{"Chave", deFrete(f) ? u"000700"_qs : u"000123"_qs},
                                  {"Cliente", u"00001"_qs},
                                  {"Documento", doc},
                                  {"Emissao", QDate(2026, 11, 2)},
                                  {"Vencimento", QDate(2026, 12, 1)},
                                  {"Valor", valor},
                                  {"Valor2", valor},
                                  {"VlOriginal", valor},
                                  {"Portador", op},
                                  {"Tipo", u"BO"_qs}};
            if (deFrete(f)) {
                v.insert(u"Criador"_qs, u"V"_qs);
                v.insert(u"PP"_qs, u"T"_qs);
            }
            this->inserir(u"CAReceber"_qs, v);
            chaves << this->contar(u"SELECT MAX(Chave2) FROM CAReceber"_qs);
        }
        return chaves;
    }

    // One print of the títulos' papers: the slips' bar codes in order (empty
    // for text forms), what refused a slip, the papers in m_impressora.
    struct Impressao {
        QStringList codigos;
        QString erro;
    };
    Impressao imprimir(Fonte f, const QString& op, const QList<qint64>& chaves)
    {
        Impressao r;
        QString erro;
        const auto anota = [&erro](const QString& t) { erro = t; };
        if (deFrete(f)) {
            class JanelaFreteIda : public sales::JanelaDuplicataFrete {
            public:
                QWidget* Pai() override { return nullptr; }
                QString ChaveDocumento() override { return u"000700"_qs; }
                void Restringir(const QString&) override {}
                void Restaurar() override {}
            } janela;
            EmissaoBoletoFrete e(this->d, m_impressora);
            e.hoje = QDate(2026, 11, 5);
            e.escolherConta = [op](QWidget*) { return std::optional<QString>(op); };
            e.aviso = e.erro = anota;
            e.impressoraBoleto = [] { return u"boleto.prn"_qs; };
            e.perfilAtivo = [](int) { return false; };
            const ResultadoBoletoFrete res = e.Executar(janela, u"T"_qs);
            r.codigos = res.codigosBarras;
            if (res.impressos != chaves.size()) r.erro = erro + res.erro;
            return r;
        }
        for (qint64 chave : chaves) {
            if (deContrato(f)) {
                EmissaoBoletoContratoBanco e(m_impressora, &this->d);
                e.hoje = QDate(2026, 11, 5);
                e.escolherConta = [op](QWidget*) { return std::optional<QString>(op); };
                e.aviso = e.erro = anota;
                e.perfilAtivo = [](int) { return false; };
                const ResultadoBoletoContrato res = e.Executar(this->d, chave, std::nullopt, u"boleto.prn"_qs);
                if (!res.impresso) r.erro = erro + res.erro;
                if (!res.codigoBarras.isEmpty()) r.codigos << res.codigoBarras;
                continue;
            }
            DuplicataReceber d(this->d, m_impressora);
            d.hoje = QDate(2026, 11, 5);
            d.escolherConta = [op](QWidget*) { return std::optional<QString>(op); };
            d.perguntarDesconto = [] { return std::optional<QString>(); };
            d.aviso = d.erro = anota;
            PedidoDuplicataReceber p;
            p.atual = chave;
            p.impressoraBoleto = u"boleto.prn"_qs;
            const ResultadoDuplicataReceber res = d.Executar(p);
            if (!res.impresso) r.erro = erro + res.erro;
            if (!res.codigoBarras.isEmpty()) r.codigos << res.codigoBarras;
        }
        return r;
    }

    QStringList guardados(Fonte f, const QList<qint64>& chaves)
    {
        QStringList r;
        for (qint64 c : chaves) {
            const QVariant v = this->valor(deContrato(f) ? u"SELECT NossoNumero FROM Contratos WHERE Chave2 = ?"_qs
                                                         : u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs,
                                           {c});
            r << (v.isNull() ? QString() : v.toString());
        }
        return r;
    }

    // The remittance of the account's títulos; the number field of each
    // título's detail record, in the file's order, or what refused the run.
    std::optional<QStringList> remessa(const CasoIdaVolta& c, const Estrada& e, bool contrato, const QString& op,
                                       QString* falha)
    {
        remessa::ParametrosRemessa p;
        p.Operacao = op;
        p.Convenio = c.conta.value(u"Convenio"_qs).toString();
        p.Carteira = c.conta.value(u"Carteira"_qs).toString();
        p.Variacao = u"019"_qs;
        p.Layout = QString::fromLatin1(c.layoutRemessa);
        p.DataLimite = QDate(2026, 12, 10);
        remessa::OpcoesRemessa o;
        // The day the slips were printed: a slip on a pre-printed form
        // stamps its título as sent that day, and the day's remittance
        // sends it (again) with whatever number it holds.
        o.hoje = QDate(2026, 11, 5);
        o.agora = QTime(9, 30);
        o.pasta = m_remessas.path();
        const remessa::ResultadoRemessa r = contrato
            ? remessa::ExecutarRemessaContratos(this->d, p, receivables::VisaoCobranca(), o)
            : remessa::ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
        if (!r.ok) {
            *falha = r.mensagem;
            return std::nullopt;
        }
        QFile f(r.arquivo);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        QStringList campos;
        for (const QString& l : cp1252::decode(f.readAll()).split(u"\r\n"_qs)) {
            const bool detalhe = e.remessa240 ? l.size() == 240 && l.mid(13, 1) == u"P"
                                              : l.size() >= 250 && l.startsWith(QLatin1String(e.inicioDetalhe))
                                                    && !l.startsWith(u"9"_qs) && !l.startsWith(u"0"_qs);
            if (detalhe) campos << (e.posRemessa ? l.mid(e.posRemessa - 1, e.largRemessa) : QString());
        }
        f.close();
        QFile::remove(r.arquivo);
        return campos;
    }

    SaidaGuarda m_impressora;
    QTemporaryDir m_remessas;
};

TYPED_TEST_SUITE(RetornoIdaEVolta, bancoteste::Todos);

// The number a remittance field names: without the agreement in front of
// it, with its check digit where the layout writes one.
Numero numeroDaRemessa(const Estrada& e, const QString& campo)
{
    QString t = campo;
    if (e.convenioNaRemessa) t = t.mid(e.convenioNaRemessa);
    t = t.trimmed();
    if (e.remessaComDigito && t.size() >= 2) return numeroDe(SomenteNumeros(t.chopped(1)), t.right(1));
    return numeroDe(SomenteNumeros(t));
}

TYPED_TEST(RetornoIdaEVolta, CadaTituloNumeradoPeloBoletoEAchadoPeloSeuNumeroNoRetorno)
{
    // Every bank whose remittance we write is on the table, or its returns
    // are not read.
    for (const DadosBanco& banco : TabelaBancos()) {
        if (banco.remessas.isEmpty() || kSemLeituraDeRetorno.contains(banco.banco)) continue;
        bool coberto = false;
        for (const CasoIdaVolta& c : casosIdaVolta())
            coberto = coberto || ReconhecerBanco(c.conta.value(u"Descricao"_qs).toString()) == banco.banco;
        EXPECT_TRUE(coberto) << banco.nome.toStdString();
    }

    for (const CasoIdaVolta& c : casosIdaVolta()) {
        const Banco banco = ReconhecerBanco(c.conta.value(u"Descricao"_qs).toString());
        const DadosBanco& dados = DadosDoBanco(banco);
        for (const Fonte f : kFontes) {
            const std::optional<Estrada>& estrada = deContrato(f) ? c.contratos : c.receber;
            if (!estrada) continue;
            // The papers of this bank: a layout slip of the window's copy,
            // or any bank's pre-printed form.
            if (!preImpresso(f)) {
                if (!dados.boleto) continue;
                if (f == Fonte::Frete && !dados.boleto->frete) continue;
                if (f == Fonte::Contrato && !dados.boleto->contrato) continue;
            }
            const bool contrato = deContrato(f);
            const receivables::JanelaCobranca janela =
                contrato ? receivables::JanelaCobranca::Contratos : receivables::JanelaCobranca::Receber;
            struct Par {
                const char* nome;
                QString doc1, doc2;
                double valor1, valor2;
            } pares[] = {{"iguais", u"NF-500"_qs, u"NF-500"_qs, 200, 200}, {"distintos", u"D-1"_qs, u"D-2"_qs, 100, 200}};
            for (const Par& par : pares) {
                for (const bool entrada : {false, true}) {
                    const QString caso = QStringLiteral("%1 / %2 / %3%4")
                                             .arg(QString::fromUtf8(c.nome), nomeFonte(f), QLatin1String(par.nome),
                                                  entrada ? u" / 02 antes do 06"_qs : QString());
                    SCOPED_TRACE(caso.toStdString());
                    this->limpar();
                    const QString conta = u"40"_qs;
                    this->exec(u"DELETE FROM Operacoes WHERE Operacao = ?"_qs, {conta});
                    QVariantMap linha = c.conta;
                    linha.insert(u"Operacao"_qs, conta);
                    linha.insert(u"NN"_qs, 41);
                    linha.insert(u"PreImpresso"_qs, preImpresso(f) ? u"T"_qs : u"F"_qs);
                    this->inserir(u"Operacoes"_qs, linha);

                    const QList<qint64> chaves =
                        this->titulos(f, conta, {{par.doc1, par.valor1}, {par.doc2, par.valor2}});
                    QStringList problemas;   // what broke the road (empty: it held)
                    // First print.
                    this->m_impressora.papeis.clear();
                    const auto primeira = this->imprimir(f, conta, chaves);
                    const QStringList papeis1 = this->m_impressora.papeis;
                    const QStringList nn1 = this->guardados(f, chaves);
                    QString resultado = u"boletos{"_qs + nn1.join(u'|') + u'}';
                    if (!primeira.erro.isEmpty()) {
                        resultado += u" recusado{"_qs + primeira.erro + u'}';
                        problemas << u"boleto recusado"_qs;
                    }
                    QList<Numero> noCodigo;
                    for (const QString& k : primeira.codigos) noCodigo << numeroNoCodigo(banco, f, c.conta, k);
                    if (!primeira.codigos.isEmpty()) {
                        QStringList t;
                        for (const Numero& n : noCodigo) t << n.texto();
                        resultado += u" código{"_qs + t.join(u'|') + u'}';
                        for (int i = 0; i < noCodigo.size() && i < nn1.size(); ++i)
                            if (!noCodigo[i].vazio() && !guardadoE(nn1[i], noCodigo[i]))
                                problemas << u"código ≠ guardado"_qs;
                    }
                    // The second copy, at once.
                    this->m_impressora.papeis.clear();
                    const auto segunda = this->imprimir(f, conta, chaves);
                    const bool copiaIgual = this->m_impressora.papeis == papeis1 && segunda.codigos == primeira.codigos;
                    const QStringList nn2 = this->guardados(f, chaves);
                    resultado += copiaIgual ? u" 2ªvia{igual}"_qs : u" 2ªvia{difere}"_qs;
                    if (!copiaIgual) problemas << u"2ª via difere"_qs;
                    if (nn2 != nn1) {
                        resultado += u" guardado na 2ªvia{"_qs + nn2.join(u'|') + u'}';
                        problemas << u"2ª via mudou o número"_qs;
                    }

                    // The remittance.
                    QString falha;
                    const std::optional<QStringList> campos = this->remessa(c, *estrada, contrato, conta, &falha);
                    QStringList enviados;   // what the bank got, per título (empty: no number)
                    if (!campos) {
                        resultado += u" remessa{recusada: "_qs + falha + u'}';
                        problemas << u"remessa recusada"_qs;
                    } else if (campos->isEmpty()) {
                        // A pre-printed form marks its títulos as sent.
                        resultado += u" remessa{nenhum título}"_qs;
                        enviados = {QString(), QString()};
                    } else {
                        resultado += u" remessa{"_qs + campos->join(u'|') + u'}';
                        if (campos->size() != 2) problemas << u"remessa sem os dois títulos"_qs;
                        for (int i = 0; i < campos->size() && i < 2; ++i) {
                            const Numero n = numeroDaRemessa(*estrada, (*campos)[i]);
                            enviados << (n.vazio() ? QString() : (*campos)[i]);
                            const Numero doBoleto = i < noCodigo.size() ? noCodigo[i] : Numero();
                            if (!estrada->posRemessa) continue;
                            if (!doBoleto.vazio() && !mesmoNumero(n, doBoleto)) problemas << u"remessa ≠ código"_qs;
                            if (doBoleto.vazio() && !nn1.value(i).isEmpty() && !n.vazio() && !guardadoE(nn1[i], n))
                                problemas << u"remessa ≠ guardado"_qs;
                        }
                    }

                    QString r06;
                    if (enviados.size() == 2) {
                        const auto eco = [&](int i) {
                            const QString campo = enviados[i];
                            if (estrada->eco) return estrada->eco(campo, nn1.value(i), i);
                            QString n = temNumero(campo) ? campo
                                        : temNumero(nn1.value(i)) ? SomenteNumeros(nn1.value(i))
                                                                   : u"7"_qs + QString::number(i + 1);
                            return ajustarAoCampo(n, estrada->largNN);
                        };
                        const QStringList documentos = contrato ? QStringList{QString::number(chaves[0]), QString::number(chaves[1])}
                                                                : QStringList{par.doc1, par.doc2};
                        const QStringList listados = par.doc1 == par.doc2 ? QStringList{par.doc1} : QStringList{par.doc1, par.doc2};
                        const qint64 c1 = qint64(par.valor1 * 100), c2 = qint64(par.valor2 * 100);
                        struct Formato {
                            const char* banco;
                            bool de240;
                            QList<QPair<int, QString>> cabecalho;
                            int posNN, posDocumento, larguraDocumento, posVencimento, posValor;
                        } formato{c.banco, estrada->de240, estrada->cabecalho, estrada->posNN, estrada->posDocumento,
                                  estrada->larguraDocumento, estrada->posVencimento, estrada->posValor};
                        if (entrada) {
                            const QString r02 = this->executar(
                                conta.toLatin1().constData(),
                                arquivoFormas(formato, {RegistroFormas{u"02"_qs, eco(0), documentos[0], c1, 0},
                                                        RegistroFormas{u"02"_qs, eco(1), documentos[1], c2, 0}}),
                                listados, janela);
                            const QStringList nn02 = this->guardados(f, chaves);
                            resultado += u" 02{"_qs + r02 + u" guardados="_qs + nn02.join(u'|') + u'}';
                            if (!r02.contains(u"fim=sucesso"_qs)) problemas << u"02 não aplicado"_qs;
                            for (int i = 0; i < 2; ++i) {
                                if (!nn1[i].isEmpty() && nn02[i] != nn1[i]) problemas << u"02 trocou a forma do número"_qs;
                                if (nn02[i].isEmpty()) problemas << u"02 não guardou número"_qs;
                            }
                            // A copy printed after the bank's confirmation.
                            this->m_impressora.papeis.clear();
                            const auto depois02 = this->imprimir(f, conta, chaves);
                            const bool igual02 = this->m_impressora.papeis == papeis1 && depois02.codigos == primeira.codigos;
                            resultado += igual02 ? u" 2ªvia após 02{igual}"_qs
                                                 : u" 2ªvia após 02{difere"_qs + (depois02.erro.isEmpty() ? QString() : u": "_qs + depois02.erro) + u'}';
                            if (!igual02) problemas << u"2ª via após 02 difere"_qs;
                        }
                        r06 = this->executar(conta.toLatin1().constData(),
                                             arquivoFormas(formato, {RegistroFormas{u"06"_qs, eco(1), documentos[1], c2, c2}}),
                                             listados, janela);
                        resultado += u" 06{"_qs + r06 + u'}';
                        const QString p1 = QRegularExpression::escape(par.doc1), p2 = QRegularExpression::escape(par.doc2);
                        const QRegularExpression esperado(
                            QStringLiteral("^%1\\[aberto %2 nn=[^\\]]* cob=[^ ]+ [^\\]]+\\] %3\\[baixado %4 nn=[^\\]]* cob=[^ ]+ [^\\]]+\\] "
                                           "lista\\{-\\} caixa=1 fim=sucesso$")
                                .arg(p1, QString::number(par.valor1, 'f', 2), p2, QString::number(par.valor2, 'f', 2)));
                        if (!esperado.match(r06).hasMatch()) problemas << u"06 não baixou o segundo título"_qs;
                    }
                    const auto pendencia = c.pendencias.find(f);
                    // Without a number of ours, títulos of equal document,
                    // value and due date are told apart by nothing the bank
                    // sends back (a contract's key goes as its document, and
                    // comes back): its "02" finds the first of them for both.
                    const bool semNumero = nn1.value(0).isEmpty() && nn1.value(1).isEmpty();
                    const bool ambiguo = semNumero && par.doc1 == par.doc2 && !contrato;
                    if (pendencia != c.pendencias.end()) resultado += u" pendência{"_qs + QString::fromUtf8(pendencia->second) + u'}';
                    if (ambiguo) resultado += u" sem número{iguais não se distinguem}"_qs;
                    resultado += problemas.isEmpty() ? u" ⇒ íntegro"_qs : u" ⇒ "_qs + problemas.join(u", "_qs);
                    this->RecordProperty(caso.toStdString(), resultado.toStdString());
                    if (pendencia != c.pendencias.end() || ambiguo) continue;
                    EXPECT_TRUE(problemas.isEmpty()) << resultado.toStdString();
                }
            }
        }
    }
}
