/*
 * Reads one freight document into a data record and prints it as fixed-column text on a carrier's
 * form. Printing refuses an unknown profile or a tariff that can't be worked out, then opens the
 * port and hands the writer and the record to one layout; the default one is written here. The
 * layouts build their lines from small text helpers that pad, cut and format without shared state,
 * so a line can be read as a sum of column widths. Lines must go out in form order, since each one
 * moves the paper on.
 */
#include "fiscal/ConhecimentoPapel.h"

#include "core/ImpressaoTexto.h"
#include "core/Rotinas.h"
#include "fiscal/Arredondamentos.h"
#include "platform/format/Formato.h"
#include "platform/textprint/PortaImpressora.h"
#include "platform/ui/Mensagens.h"
#include "sales/CalculoFrete.h"
#include "sales/FreightPosting.h"

namespace fiscal {

namespace papel {

// The final false keeps a text longer than n whole: "ABCDEF" at 5 stays six characters and moves
// the rest of the line one column right. Where a column must hold, callers cut with Primeiros
// first.
QString L(const QString& texto, int n) { return texto.leftJustified(n, u' ', false); }
QString R(const QString& texto, int n) { return texto.rightJustified(n, u' ', false); }
QString Primeiros(const QString& texto, int n) { return texto.left(n); }
// Both ends are included: 61 to 110 becomes mid(60, 50). The b < a test matters because
// QString::mid takes a negative length as "up to the end".
QString Trecho(const QString& texto, int a, int b) { return b < a ? QString() : texto.mid(a - 1, b - a + 1); }
QString Brancos(int n) { return QString(n, u' '); }
QString Numero(const QString& mascara, double v) { return formato::FormatFloat(mascara, v); }
QString NumeroSimples(double v) { return formato::FloatToStr(v); }
QString Data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString SemAcentos(const QString& texto) { return Acentuacao(texto, TabelaAcentos::Pares16); }

QString Campo(const Registro& r, const QString& campo, const QString& mascara)
{
    const QVariant v = r.Valor(campo);
    if (v.userType() == qMetaTypeId<Currency>()) return formato::FormatFloat(mascara, v.value<Currency>());
    return formato::FormatFloat(mascara, v.toDouble());
}

// A document without a stock row still yields a formatted zero, so the columns after it stay where
// the form has them.
QString CampoEstoque(const DocumentoFiscal& doc, const QString& campo, const QString& mascara)
{
    return doc.estoque ? Campo(*doc.estoque, campo, mascara) : formato::FormatFloat(mascara, 0.0);
}

// Adds the weight of all rows, also of those a form doesn't list by number. No rows give 0.
double PesoTotal(const DocumentoFiscal& doc)
{
    double total = 0;
    for (const Registro& nf : doc.nfe) total += nf.Real(QStringLiteral("Peso"));
    return total;
}

QString ListaNF(const DocumentoFiscal& doc)
{
    QString lista;
    for (const Registro& nf : doc.nfe) lista += u' ' + nf.Texto(QStringLiteral("NF"));
    return lista;
}

}

namespace {

using namespace papel;

const QString MascaraPeso = QStringLiteral("#,##0.###");

}

DadosConhecimentoPapel LerConhecimentoPapel(db::Database& banco, const QString& chave, const QString& usuario)
{
    // The braces follow the member order of the struct: document, calculated freight (filled
    // below), user, database. The database is kept as a pointer, so it must outlive the record
    // while layout 427 may still print from it.
    DadosConhecimentoPapel d{LerDocumentoFiscal(banco, chave), {}, usuario, &banco};
    const sales::Conhecimento c = sales::LerConhecimento(banco, chave);
    const sales::LinhaServico s = sales::LerLinhaServico(banco, chave);
    d.fretePesoCalculado = sales::FretePesoCalculado(c.porPeso(), s.semana, s.pCadastro, s.cCadastro);
    return d;
}

// Must list the same profiles as the switch in ImprimirConhecimentoPapel. A number added here
// alone would fall to that switch's default and print layout 355.
bool ModeloDisponivel(int perfil)
{
    switch (perfil) {
    case 355: case 356: case 359: case 385: case 402: case 406: case 427: return true;
    default: return false;
    }
}

// Example: Base 880 at ICMS 12 gives 880 × 100 / 88 = 1000, of which 12 percent is 120 and the
// rest is the 880 again. A rate of 0 gives Base itself.
std::optional<Exact> TarifaPapel(const Registro& vendas)
{
    const Exact icms = Exact::fromDouble(vendas.Real(QStringLiteral("ICMS")));
    if (icms >= Exact(100)) return std::nullopt;
    return Exact::fromDouble(vendas.Real(QStringLiteral("Base"))) * 100 / (Exact(100) - icms);
}

// Amounts derived from the tariff must start from the exact tariff and not from this result, or
// they would be rounded twice.
double ValorImpressoPapel(const Exact& v) { return v.rounded(arredondamento::TarifaImpressa).toDouble(); }

// Each line goes out whatever the document holds, empty fields as blanks, so the boxes below don't
// shift. Blanks lead to a box and L or R fills it. The numbers at the right count steps of the
// form; a step may be a spacing code without text, as the last one is.
void LayoutPerfil355(ImpressaoTexto& s, const DadosConhecimentoPapel& d)
{
    const Registro& v = d.doc.vendas;
    const Registro& e = d.doc.empresa;
    auto t = [&v](const char* campo) { return v.Texto(QLatin1String(campo)); };
    auto linha = [&s](const QString& texto) { s.Linha(texto); };
    auto normal = [&s] { s.Codigo(textprint::codigo::EspacamentoNormal); };
    auto passo = [&s] { s.PassoFino(13); };

    // Condensed pitch comes first because the columns are counted in it: the document number
    // already starts after 110 blanks.
    s.CondensadoLiga();                                                                 // 1
    s.LinhaEmBranco();
    linha(Brancos(110) + L(t("Documento"), 25));                                        // 2
    s.LinhaEmBranco();                                                                  // 3
    passo();                                                                            // 4
    normal();                                                                           // 5
    linha(Brancos(80) + L(Primeiros(t("Natureza"), 20), 20));
    linha(Brancos(78) + L(Primeiros(e.Texto(QStringLiteral("Cidade")), 24), 25)         // 6
          + L(Data(v.Data(QStringLiteral("Emissao"))), 18) + Brancos(3) + t("CFOP2"));
    passo();                                                                            // 7
    s.LinhaEmBranco();                                                                  // 8
    passo();                                                                            // 9
    normal();                                                                           // 10
    linha(Brancos(1) + L(t("NomeRemetente"), 63) + Brancos(11) + t("Nome"));
    linha(Brancos(1) + L(Primeiros(t("EnderecoRemetente"), 39), 40) + Brancos(32)       // 11
          + L(Primeiros(t("Endereco"), 39), 35));
    linha(Brancos(1) + L(Primeiros(t("CidadeRemetente"), 17), 30) + Brancos(28) + t("UFRemetente")   // 12
          + Brancos(12) + L(Primeiros(t("Cidade"), 16), 34) + Brancos(22) + t("Estado"));
    linha(Brancos(1) + L(t("CGCRemetente"), 30) + Brancos(11) + L(t("InscricaoRemetente"), 28)       // 13
          + Brancos(1) + L(t("CGC"), 30) + Brancos(11) + L(t("Inscricao"), 30));
    linha(Brancos(3) + L(t("NomeCosignatario"), 63) + Brancos(13) + L(Primeiros(t("NomeRedespacho"), 20), 21));  // 14
    linha(Brancos(1) + L(Primeiros(t("EnderecoCosignatario"), 39), 40) + Brancos(39)                 // 15
          + L(Primeiros(t("NomeRedespacho"), 20), 21));
    linha(Brancos(1) + L(Primeiros(t("CidadeCosignatario"), 17), 30) + Brancos(30) + t("UFCosignatario")  // 16
          + Brancos(11) + L(Primeiros(t("EnderecoRedespacho"), 39), 40));
    linha(Brancos(1) + L(t("CGCCosignatario"), 30) + Brancos(11) + L(t("InscricaoConsignatario"), 30)    // 17
          + Brancos(1) + L(Primeiros(t("CidadeRedespacho"), 17), 30) + Brancos(28) + t("UFRedespacho"));
    linha(Brancos(74) + L(t("CGCRedespacho"), 30) + Brancos(11) + L(t("InscricaoRedespacho"), 30));  // 18
    // The x stands in column 1 for "Remetente" and in column 6 for any other value, an empty one
    // included.
    const QString pagador = t("FretePorConta") == u"Remetente" ? QStringLiteral("x") + Brancos(18)
                                                                : Brancos(5) + QStringLiteral("x") + Brancos(14);
    linha(pagador + L(t("Entrega"), 20) + Brancos(3) + L(t("Coleta"), 30) + Brancos(2) + L(t("Entrega"), 20)  // 19
          + Brancos(11) + R(t("PlacaCarretaCadastro"), 8) + Brancos(4) + R(t("PlacaCavaloCadastro"), 8));
    // The weight total and the NF list are built before the freight lines.
    const double peso = PesoTotal(d.doc);
    const QString lista = ListaNF(d.doc);
    auto doEstoque = [&](const char* campo, const QString& mascara) {
        return CampoEstoque(d.doc, QLatin1String(campo), mascara);
    };
    auto moedaPapel = [](const Registro& r, const QString& campo) {
        return Campo(r, campo, QStringLiteral("#,##0.00"));
    };
    s.LinhaEmBranco();                                                                  // 20
    passo();                                                                            // 21
    normal();                                                                           // 22
    linha(R(doEstoque("Semana", MascaraPeso), 9) + Brancos(18) + R(moedaPapel(v, QStringLiteral("AdValorem")), 9)
          + Brancos(10) + R(moedaPapel(v, QStringLiteral("Despacho")), 9) + Brancos(9) + R(Numero(MascaraPeso, peso), 9)
          + Brancos(8) + R(moedaPapel(v, QStringLiteral("ValorNF")), 15) + Brancos(8)
          + L(Primeiros(t("DescricaoNaturezaCarga"), 12), 12));
    s.LinhaEmBranco();                                                                  // 23
    linha(R(moedaPapel(v, QStringLiteral("Pedagio")), 6) + Brancos(8)                   // 24
          + R(NumeroSimples(v.Real(QStringLiteral("Ademe"))), 6) + Brancos(27)
          + R(formato::FormatFloat(QStringLiteral("#,##0.00"), d.fretePesoCalculado), 9) + Brancos(8)
          + R(doEstoque("Unidade", MascaraPeso), 9) + Brancos(6) + R(t("Especie"), 9) + Brancos(16) + L(lista, 20));
    s.LinhaEmBranco();                                                                  // 25
    const QString base = moedaPapel(v, QStringLiteral("Base"));
    linha(R(base, 6) + Brancos(10) + R(base, 6) + Brancos(13) + R(Campo(v, QStringLiteral("ICMS"), MascaraPeso), 6)  // 26
          + Brancos(5) + R(moedaPapel(v, QStringLiteral("ICMSValor")), 6));
    s.LinhaEmBranco();                                                                  // 27
    s.LinhaEmBranco();                                                                  // 28
    linha(QStringLiteral("USUARIO: ") + L(d.usuario, 50));                              // 29
    linha(QStringLiteral("MOTORISTA: ") + L(t("NomeVendedor"), 50));                    // 30
    const QString obs = t("Observacoes");
    // The slices hold 60, 50 and 40 characters, and text past 150 isn't printed. The 20 is only a
    // least width: notes of 70 characters print 60, then 10 padded to 20, then 20 blanks.
    linha(L(Trecho(obs, 1, 60), 20));                                                   // 31
    linha(L(Trecho(obs, 61, 110), 20));                                                 // 32
    linha(L(Trecho(obs, 111, 150), 20));                                                // 33
    passo();                                                                            // 34
    normal();                                                                           // 35
}

bool ImprimirConhecimentoPapel(const DadosConhecimentoPapel& d, int perfil, const QString& porta,
                               const textprint::MapaPortas* portas)
{
    if (!ModeloDisponivel(perfil)) return false;
    // The tariff forms check their rate before anything reaches the printer;
    // the document keeps its number and prints once the rate is corrected.
    if ((perfil == 385 || perfil == 402 || perfil == 406) && !TarifaPapel(d.doc.vendas)) {
        ui::ShowMessage(MensagemAliquotaTarifa);
        return false;
    }
    // Starts true because only layout 427 can stop early. The lambda sets it by reference, and it
    // is read after the print call returns.
    bool completo = true;
    const bool enviado = ImprimirTextoWindows1252(porta, portas, [&](ImpressaoTexto& s) {
        switch (perfil) {
        case 356: LayoutPerfil356(s, d); break;
        case 359: LayoutPerfil359(s, d); break;
        case 385: LayoutPerfil385(s, d); break;
        case 402: LayoutPerfil402(s, d); break;
        case 406: LayoutPerfil406(s, d); break;
        case 427: completo = LayoutPerfil427(s, d); break;
        default: LayoutPerfil355(s, d); break;
        }
    });
    // A form cut short by layout 427 may still have been sent, so both flags must hold for a
    // success.
    return enviado && completo;
}

}
