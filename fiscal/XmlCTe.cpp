#include "fiscal/XmlCTe.h"

#include "core/Rotinas.h"
#include "fiscal/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/fiscal/DataHoraFiscal.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/TextoFiscal.h"
#include "fiscal/ValoresDocumentoFiscal.h"
#include "platform/db/Sql.h"
#include "platform/fiscal/EscritorXml.h"

namespace fiscal {

namespace {

constexpr TabelaAcentos AcentosCTe = TabelaAcentos::Pares26;

// The lengths the layout gives the texts written here.
constexpr int MaxTexto60 = 60, MaxLogradouro = 255;

QString valorCTe(Currency c)
{
    return c.rounded(2, Rounding::HalfEven).toPlainString(2);
}

// A rate as the document writes it: the stored decimal rounded once to two places.
Currency taxaCTe(double p)
{
    return Exact::fromDouble(p).toCurrency(arredondamento::AliquotaCTe);
}

QString uf(const Registro& r, const QString& coluna)
{
    return r.Texto(coluna).trimmed().toUpper();
}

// A party of the document by the suffix of its columns (the recipient's
// have none) and how the clerk's messages name it.
struct ParteCTe {
    const char* de;
    const char* sufixo;
    QString coluna(const char* base) const
    {
        if (!*sufixo && QLatin1String(base) == QLatin1String("UF")) return QStringLiteral("Estado");
        return QLatin1String(base) + QLatin1String(sufixo);
    }
};
const ParteCTe Remetente{"do remetente", "Remetente"};
const ParteCTe Destinatario{"do destinatário", ""};
const ParteCTe Consignatario{"do consignatário", "Cosignatario"};
const ParteCTe Redespachante{"do redespachante", "Redespacho"};

// What the document is, decided once: the check before numbering and the
// writer read the same answers, so a document is never written otherwise
// than it was checked.
struct DecisoesCTe {
    bool complemento = false;          // tpCTe 1 with infCteComp; else tpCTe 0 with infCTeNorm
    bool exterior = false;             // the sender is abroad: the service starts at the collection city
    QString cMunIni, xMunIni, ufIni, ufFim;
    const ParteCTe* tomador = &Destinatario;
    QString toma;                      // "0" or "3" in toma3; "4" in toma4
    InscricaoEstadual inscricaoTomador;
    // The share of the destination state (ICMSUFFim): only an interstate
    // provision whose taker is not an ICMS contributor.
    bool partilha = false;
};

DecisoesCTe decidir(const DocumentoFiscal& doc)
{
    const Registro& v = doc.vendas;
    DecisoesCTe d;
    // The key of the complemented document makes the complement; a product
    // alone never does (the check asks for the key).
    d.complemento = !v.Texto(QStringLiteral("NFeReferenciada")).trimmed().isEmpty();
    d.exterior = uf(v, QStringLiteral("UFRemetente")) == u"EX";
    if (!d.exterior) {
        d.cMunIni = v.Texto(QStringLiteral("IBGECidadeRemetente")).trimmed();
        d.xMunIni = v.Texto(QStringLiteral("CidadeRemetente"));
        d.ufIni = uf(v, QStringLiteral("UFRemetente"));
    } else {
        // The document's `UF` column is the weight-freight flag, not a state.
        d.cMunIni = v.Texto(QStringLiteral("Coleta")).trimmed();
        d.xMunIni = v.Texto(QStringLiteral("CidadeColeta"));
        d.ufIni = uf(v, QStringLiteral("UFColeta"));
    }
    d.ufFim = uf(v, QStringLiteral("Estado"));
    // The same taker the instalments are billed to.
    const QString paga = v.Texto(QStringLiteral("FretePorConta"));
    if (paga == u"Remetente") {
        d.tomador = &Remetente;
        d.toma = QStringLiteral("0");
    } else if (paga == u"Cosignatário") {
        d.tomador = &Consignatario;
        d.toma = QStringLiteral("4");
    } else if (paga == u"Redespacho") {
        d.tomador = &Redespachante;
        d.toma = QStringLiteral("4");
    } else {
        d.tomador = &Destinatario;
        d.toma = QStringLiteral("3");
    }
    d.inscricaoTomador = LerInscricao(v.Texto(d.tomador->coluna("Inscricao")));
    const bool interestadual = !d.ufIni.isEmpty() && !d.ufFim.isEmpty() && d.ufIni != d.ufFim && d.ufIni != u"EX"
                               && d.ufFim != u"EX";
    d.partilha = interestadual && d.inscricaoTomador.tipo == InscricaoEstadual::Nenhuma;
    return d;
}

// The destination state's internal rate in the ICMS register (the rate
// column the freight document takes its own rate from); none when the
// state has no row or no rate.
std::optional<Currency> aliquotaInternaFim(const DocumentoFiscal& doc)
{
    if (!doc.icmsFim) return std::nullopt;
    const Currency a = taxaCTe(doc.icmsFim->Real(QStringLiteral("AliquotaInterna1")));
    if (a <= Currency()) return std::nullopt;
    return a;
}

// The amounts of the destination state's share, each rounded once.
struct PartilhaICMS {
    Currency base, pFCP, pFim, pInter, vFCP, vFim;
};

PartilhaICMS partilhaDe(const DocumentoFiscal& doc)
{
    PartilhaICMS p;
    p.base = doc.vendas.Moeda(QStringLiteral("Base")).rounded(2, Rounding::HalfEven);
    p.pInter = taxaCTe(doc.vendas.Real(QStringLiteral("ICMS")));
    p.pFim = aliquotaInternaFim(doc).value_or(Currency());
    // The ICMS register keeps no rate of the destination's poverty fund, so
    // none is charged.
    p.pFCP = Currency();
    p.vFCP = p.base.percent(Exact(p.pFCP), arredondamento::PartilhaICMS);
    // The difference is due only where the destination's rate is higher.
    p.vFim = p.pFim > p.pInter ? p.base.percent(Exact(p.pFim - p.pInter), arredondamento::PartilhaICMS) : Currency();
    return p;
}

// Writes the CT-e lines of one document.
class EscritaCTe {
public:
    EscritaCTe(const DocumentoFiscal& d, const OpcoesXmlCTe& o)
        : doc(d), v(d.vendas), e(d.empresa), op(o), dec(decidir(d))
    {
    }

    CorpoXmlCTe escrever();

private:
    QString t(const QString& campo) const { return v.Texto(campo); }
    static QString texto(const QString& valor, int maximo = MaxTexto60) { return TextoAjustado(valor, maximo, AcentosCTe); }
    bool homologacao() const { return op.tipoCTe == u"2"; }

    void el(const QString& nome, const QString& valor) { x.Elemento(nome, valor); }
    // An optional element whose value cannot match its pattern is left out.
    void opcional(const QString& nome, const QString& valor, int minimo = 1)
    {
        if (valor.size() >= minimo) el(nome, valor);
    }
    void fixo(const QString& linha) { x.Literal(linha); }
    void documentoParte(const QString& digitos);
    void inscricao(const QString& valor);
    void nome(const QString& valor) { el(QStringLiteral("xNome"), homologacao() ? NomeHomologacao : texto(valor)); }
    void endereco(const ParteCTe& p, const char* grupo, bool comCEP);

    void ide(const ChaveAcesso& chave);
    void tomador();
    void emitente();
    void remetente();
    void destinatario();
    void impostos();
    void normalOuComplemento();

    const DocumentoFiscal& doc;
    const Registro& v;
    const Registro& e;
    const OpcoesXmlCTe& op;
    const DecisoesCTe dec;
    EscritorXml x;
};

// CNPJ when there are more than 13 digits, else CPF.
void EscritaCTe::documentoParte(const QString& digitos)
{
    el(digitos.size() > 13 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), digitos);
}

// A party's registration: "ISENTO" as it is, a number by its digits, and
// no element at all when the party has none.
void EscritaCTe::inscricao(const QString& valor)
{
    const InscricaoEstadual ie = LerInscricao(valor);
    if (ie.tipo == InscricaoEstadual::Isento) el(QStringLiteral("IE"), QStringLiteral("ISENTO"));
    else if (ie.tipo == InscricaoEstadual::Numero) el(QStringLiteral("IE"), ie.digitos);
}

// A party's address group; the country is always Brazil, as the layout
// has it.
void EscritaCTe::endereco(const ParteCTe& p, const char* grupo, bool comCEP)
{
    x.Abre(QLatin1String(grupo));
    el(QStringLiteral("xLgr"), texto(t(p.coluna("Endereco")), MaxLogradouro));
    fixo(QStringLiteral("<nro>0</nro>"));
    el(QStringLiteral("xBairro"), texto(t(p.coluna("Bairro"))));
    el(QStringLiteral("cMun"), t(p.coluna("IBGECidade")).trimmed());
    el(QStringLiteral("xMun"), texto(t(p.coluna("Cidade"))));
    if (comCEP) opcional(QStringLiteral("CEP"), DigitosEntre(t(p.coluna("CEP")), 8, 8));
    el(QStringLiteral("UF"), uf(v, p.coluna("UF")));
    fixo(QStringLiteral("<cPais>1058</cPais>"));
    fixo(QStringLiteral("<xPais>BRASIL</xPais>"));
    x.Fecha(QLatin1String(grupo));
}

void EscritaCTe::ide(const ChaveAcesso& chave)
{
    const QDateTime agora = op.relogio ? op.relogio() : QDateTime::currentDateTime();
    x.Abre(QStringLiteral("ide"));
    el(QStringLiteral("cUF"), chave.cUF);
    el(QStringLiteral("cCT"), chave.codigoNumerico);
    el(QStringLiteral("CFOP"), SomenteNumeros(t(QStringLiteral("CFOP2"))));
    el(QStringLiteral("natOp"), texto(t(QStringLiteral("Natureza"))));
    fixo(QStringLiteral("<mod>57</mod>"));
    el(QStringLiteral("serie"), QString::number(chave.serie));
    el(QStringLiteral("nCT"), QString::number(chave.numero));
    el(QStringLiteral("dhEmi"), DataHoraFiscal(v.Data(QStringLiteral("Emissao")), agora.time(), agora.offsetFromUtc()));
    fixo(QStringLiteral("<tpImp>1</tpImp>"));
    fixo(QStringLiteral("<tpEmis>1</tpEmis>"));
    el(QStringLiteral("cDV"), chave.digito);
    el(QStringLiteral("tpAmb"), op.tipoCTe);
    fixo(dec.complemento ? QStringLiteral("<tpCTe>1</tpCTe>") : QStringLiteral("<tpCTe>0</tpCTe>"));
    fixo(QStringLiteral("<procEmi>0</procEmi>"));
    fixo(QStringLiteral("<verProc>CTe_Util.dll</verProc>"));
    el(QStringLiteral("cMunEnv"), e.Texto(QStringLiteral("IBGECidade")).trimmed());
    el(QStringLiteral("xMunEnv"), texto(e.Texto(QStringLiteral("Cidade"))));
    el(QStringLiteral("UFEnv"), uf(e, QStringLiteral("UF")));
    fixo(QStringLiteral("<modal>01</modal>"));
    fixo(QStringLiteral("<tpServ>0</tpServ>"));
    el(QStringLiteral("cMunIni"), dec.cMunIni);
    el(QStringLiteral("xMunIni"), texto(dec.xMunIni));
    el(QStringLiteral("UFIni"), dec.ufIni);
    el(QStringLiteral("cMunFim"), t(QStringLiteral("IBGECidade")).trimmed());
    el(QStringLiteral("xMunFim"), texto(t(QStringLiteral("Cidade"))));
    el(QStringLiteral("UFFim"), dec.ufFim);
    fixo(QStringLiteral("<retira>0</retira>"));
    fixo(QStringLiteral("<xDetRetira>Detalhes</xDetRetira>"));
    el(QStringLiteral("indIEToma"), dec.inscricaoTomador.indicador());
    tomador();
    x.Fecha(QStringLiteral("ide"));
}

// The sender and the recipient are named in their own groups (toma3); the
// consignee and the redispatcher carry their data in toma4.
void EscritaCTe::tomador()
{
    if (dec.toma != u"4") {
        x.Abre(QStringLiteral("toma3"));
        el(QStringLiteral("toma"), dec.toma);
        x.Fecha(QStringLiteral("toma3"));
        return;
    }
    const ParteCTe& p = *dec.tomador;
    x.Abre(QStringLiteral("toma4"));
    fixo(QStringLiteral("<toma>4</toma>"));
    documentoParte(SomenteNumeros(t(p.coluna("CGC"))));
    inscricao(t(p.coluna("Inscricao")));
    nome(t(p.coluna("Nome")));
    if (!homologacao()) opcional(QStringLiteral("xFant"), texto(t(p.coluna("Fantasia"))), 2);
    opcional(QStringLiteral("fone"), DigitosEntre(t(p.coluna("Fone")), 6, 14));
    endereco(p, "enderToma", !dec.exterior);
    x.Fecha(QStringLiteral("toma4"));
}

void EscritaCTe::emitente()
{
    x.Abre(QStringLiteral("emit"));
    el(QStringLiteral("CNPJ"), SomenteNumeros(e.Texto(QStringLiteral("CGC"))));
    el(QStringLiteral("IE"), SomenteNumeros(e.Texto(QStringLiteral("Inscricao"))));
    el(QStringLiteral("xNome"), texto(e.Texto(QStringLiteral("RazaoSocial"))));
    opcional(QStringLiteral("xFant"), texto(e.Texto(QStringLiteral("Fantasia"))), 2);
    x.Abre(QStringLiteral("enderEmit"));
    el(QStringLiteral("xLgr"), texto(e.Texto(QStringLiteral("Endereco"))));
    fixo(QStringLiteral("<nro>0</nro>"));
    el(QStringLiteral("xBairro"), texto(e.Texto(QStringLiteral("Bairro"))));
    el(QStringLiteral("cMun"), e.Texto(QStringLiteral("IBGECidade")).trimmed());
    el(QStringLiteral("xMun"), texto(e.Texto(QStringLiteral("Cidade"))));
    opcional(QStringLiteral("CEP"), DigitosEntre(e.Texto(QStringLiteral("CEP")), 8, 8));
    el(QStringLiteral("UF"), uf(e, QStringLiteral("UF")));
    opcional(QStringLiteral("fone"), DigitosEntre(e.Texto(QStringLiteral("Fone")), 6, 14));
    x.Fecha(QStringLiteral("enderEmit"));
    x.Fecha(QStringLiteral("emit"));
}

void EscritaCTe::remetente()
{
    x.Abre(QStringLiteral("rem"));
    documentoParte(SomenteNumeros(t(QStringLiteral("CGCRemetente"))));
    inscricao(t(QStringLiteral("InscricaoRemetente")));
    nome(t(QStringLiteral("NomeRemetente")));
    opcional(QStringLiteral("xFant"), texto(t(QStringLiteral("FantasiaRemetente"))), 2);
    opcional(QStringLiteral("fone"), DigitosEntre(t(QStringLiteral("FoneRemetente")), 6, 14));
    endereco(Remetente, "enderReme", !dec.exterior);
    x.Fecha(QStringLiteral("rem"));
}

void EscritaCTe::destinatario()
{
    x.Abre(QStringLiteral("dest"));
    documentoParte(SomenteNumeros(t(QStringLiteral("CGC"))));
    inscricao(t(QStringLiteral("Inscricao")));
    nome(t(QStringLiteral("Nome")));
    opcional(QStringLiteral("fone"), DigitosEntre(t(QStringLiteral("Fone")), 6, 14));
    endereco(Destinatario, "enderDest", true);
    x.Fecha(QStringLiteral("dest"));
}

void EscritaCTe::impostos()
{
    const Currency base = v.Moeda(QStringLiteral("Base"));
    x.Abre(QStringLiteral("vPrest"));
    el(QStringLiteral("vTPrest"), valorCTe(base));
    el(QStringLiteral("vRec"), valorCTe(base));
    x.Fecha(QStringLiteral("vPrest"));
    x.Abre(QStringLiteral("imp"));
    x.Abre(QStringLiteral("ICMS"));
    if (e.Texto(QStringLiteral("Simples")) != u"T") {
        x.Abre(QStringLiteral("ICMS00"));
        fixo(QStringLiteral("<CST>00</CST>"));
        el(QStringLiteral("vBC"), valorCTe(base));
        el(QStringLiteral("pICMS"), valorCTe(taxaCTe(v.Real(QStringLiteral("ICMS")))));
        el(QStringLiteral("vICMS"), valorCTe(v.Moeda(QStringLiteral("ICMSValor"))));
        x.Fecha(QStringLiteral("ICMS00"));
    } else {
        x.Abre(QStringLiteral("ICMSSN"));
        fixo(QStringLiteral("<CST>90</CST>"));
        fixo(QStringLiteral("<indSN>1</indSN>"));
        x.Fecha(QStringLiteral("ICMSSN"));
    }
    x.Fecha(QStringLiteral("ICMS"));
    if (dec.partilha) {
        const PartilhaICMS p = partilhaDe(doc);
        x.Abre(QStringLiteral("ICMSUFFim"));
        el(QStringLiteral("vBCUFFim"), valorCTe(p.base));
        el(QStringLiteral("pFCPUFFim"), valorCTe(p.pFCP));
        el(QStringLiteral("pICMSUFFim"), valorCTe(p.pFim));
        el(QStringLiteral("pICMSInter"), valorCTe(p.pInter));
        el(QStringLiteral("vFCPUFFim"), valorCTe(p.vFCP));
        el(QStringLiteral("vICMSUFFim"), valorCTe(p.vFim));
        fixo(QStringLiteral("<vICMSUFIni>0.00</vICMSUFIni>"));
        x.Fecha(QStringLiteral("ICMSUFFim"));
    }
    x.Fecha(QStringLiteral("imp"));
}

void EscritaCTe::normalOuComplemento()
{
    if (dec.complemento) {
        x.Abre(QStringLiteral("infCteComp"));
        el(QStringLiteral("chCTe"), t(QStringLiteral("NFeReferenciada")).trimmed());
        x.Fecha(QStringLiteral("infCteComp"));
        return;
    }
    x.Abre(QStringLiteral("infCTeNorm"));
    x.Abre(QStringLiteral("infCarga"));
    el(QStringLiteral("vCarga"), valorCTe(v.Moeda(QStringLiteral("ValorNF"))));
    fixo(QStringLiteral("<proPred>Caixa</proPred>"));
    x.Abre(QStringLiteral("infQ"));
    fixo(QStringLiteral("<cUnid>00</cUnid>"));
    fixo(QStringLiteral("<tpMed>PESO BRUTO</tpMed>"));
    fixo(QStringLiteral("<qCarga>1</qCarga>"));
    x.Fecha(QStringLiteral("infQ"));
    x.Fecha(QStringLiteral("infCarga"));
    // The check leaves no normal document without a carried NF-e.
    x.Abre(QStringLiteral("infDoc"));
    for (const Registro& nf : doc.nfe) {
        x.Abre(QStringLiteral("infNFe"));
        el(QStringLiteral("chave"), SomenteNumeros(nf.Texto(QStringLiteral("NF"))));
        x.Fecha(QStringLiteral("infNFe"));
    }
    x.Fecha(QStringLiteral("infDoc"));
    x.Abre(QStringLiteral("infModal"), {{QStringLiteral("versaoModal"), QStringLiteral("3.00")}});
    x.Abre(QStringLiteral("rodo"));
    const InscricaoEstadual rntrc = LerInscricao(e.Texto(QStringLiteral("RNTCR")));
    el(QStringLiteral("RNTRC"), rntrc.tipo == InscricaoEstadual::Isento ? QStringLiteral("ISENTO") : rntrc.digitos);
    x.Fecha(QStringLiteral("rodo"));
    x.Fecha(QStringLiteral("infModal"));
    x.Fecha(QStringLiteral("infCTeNorm"));
}

CorpoXmlCTe EscritaCTe::escrever()
{
    CorpoXmlCTe r;
    r.chave = ChaveCTe(doc);
    x.Declaracao();
    x.Abre(QStringLiteral("CTe"), {{QStringLiteral("xmlns"), NamespaceCTe}});
    x.Abre(QStringLiteral("infCte"),
           {{QStringLiteral("Id"), QStringLiteral("CTe") + r.chave.chave}, {QStringLiteral("versao"), QStringLiteral("3.00")}});
    ide(r.chave);
    emitente();
    remetente();
    destinatario();
    impostos();
    normalOuComplemento();
    x.Fecha(QStringLiteral("infCte"));
    r.bytes = x.Bytes();
    return r;
}

// An IBGE city code begins with the code of its state: a party's city of
// another state is refused by the authority, and the company's would send
// the document (and its key) under another state's code.
void conferirCidadeDoEstado(QStringList& f, const QString& campo, const QString& codigo, const QString& estado)
{
    const QString codigoUF = CodigoUF(estado);
    if (!codigoUF.isEmpty() && !codigo.startsWith(codigoUF))
        f << QStringLiteral("%1 (%2): o código do IBGE não é de uma cidade de %3").arg(campo, codigo, estado);
}

// What a party needs in the CT-e that its register leaves empty or that
// cannot be fitted to its element. The company is the issuer: a CNPJ, a
// Brazilian state and its registration checked apart.
void conferirParte(QStringList& f, const Registro& r, const ParteCTe& p, bool emitente = false)
{
    const QString de = QString::fromUtf8(p.de);
    const int documento = SomenteNumeros(r.Texto(p.coluna("CGC"))).size();
    if (emitente ? documento != 14 : documento != 11 && documento != 14)
        f << (emitente ? QStringLiteral("CNPJ ") : QStringLiteral("CNPJ/CPF ")) + de;
    if (!emitente && LerInscricao(r.Texto(p.coluna("Inscricao"))).digitos.size() > 14)
        f << QStringLiteral("Inscrição estadual ") + de;
    if (TextoAjustado(r.Texto(p.coluna("Nome")), MaxTexto60, AcentosCTe).size() < 2) f << QStringLiteral("Nome ") + de;
    if (TextoAjustado(r.Texto(p.coluna("Endereco")), emitente ? MaxTexto60 : MaxLogradouro, AcentosCTe).size() < 2)
        f << QStringLiteral("Endereço ") + de;
    if (TextoAjustado(r.Texto(p.coluna("Bairro")), MaxTexto60, AcentosCTe).size() < 2) f << QStringLiteral("Bairro ") + de;
    const QString codigo = r.Texto(p.coluna("IBGECidade")).trimmed();
    const QString estado = uf(r, p.coluna("UF"));
    if (DigitosEntre(codigo, 7, 7) != codigo || TextoAjustado(r.Texto(p.coluna("Cidade")), MaxTexto60, AcentosCTe).size() < 2)
        f << QStringLiteral("Cidade ") + de;
    else
        conferirCidadeDoEstado(f, QStringLiteral("Cidade ") + de, codigo, estado);
    if (CodigoUF(estado).isEmpty() && (emitente || estado != u"EX")) f << QStringLiteral("UF ") + de;
}

// The first digit of the CFOP of a provision from `ini` to `fim`.
QChar digitoCFOP(const QString& ini, const QString& fim)
{
    if (fim == u"EX") return u'7';
    return ini == fim ? u'5' : u'6';
}

}

QStringList CamposFaltandoCTe(const DocumentoFiscal& doc, const QDate& hoje)
{
    QStringList f;
    const Registro& v = doc.vendas;
    const Registro& e = doc.empresa;
    const DecisoesCTe d = decidir(doc);

    const QString cfop = SomenteNumeros(v.Texto(QStringLiteral("CFOP2")));
    const QString ufEmpresa = uf(e, QStringLiteral("UF"));
    // A service begun in another state than the issuer's is one the issuer
    // provides there: the authority takes only 5.932 or 6.932 for it.
    const bool iniciadaForaDoEstado = !d.ufIni.isEmpty() && !ufEmpresa.isEmpty() && d.ufIni != ufEmpresa
                                      && d.ufIni != u"EX" && !d.ufFim.isEmpty() && d.ufFim != u"EX";
    if (cfop.isEmpty()) {
        f << QStringLiteral("CFOP do conhecimento");
    } else if (iniciadaForaDoEstado) {
        const QString esperado = QString(digitoCFOP(d.ufIni, d.ufFim)) + QStringLiteral("932");
        if (cfop != esperado)
            f << QStringLiteral("CFOP do conhecimento (%1): uma prestação iniciada em %2, fora do estado da empresa (%3), "
                                "para %4 pede o CFOP %5.%6")
                     .arg(v.Texto(QStringLiteral("CFOP2")).trimmed(), d.ufIni, ufEmpresa, d.ufFim, esperado.left(1),
                          esperado.mid(1));
    } else if (!d.ufIni.isEmpty() && !d.ufFim.isEmpty()
               && (cfop.size() != 4 || cfop.front() != digitoCFOP(d.ufIni, d.ufFim))) {
        f << QStringLiteral("CFOP do conhecimento (%1): uma prestação de %2 para %3 pede um CFOP iniciado por %4")
                 .arg(v.Texto(QStringLiteral("CFOP2")).trimmed(), d.ufIni, d.ufFim, QString(digitoCFOP(d.ufIni, d.ufFim)));
    } else if (cfop.size() == 4 && cfop.mid(1) == u"932" && !d.ufIni.isEmpty() && d.ufIni == ufEmpresa) {
        // The other half of the rule: x.932 names a service the issuer
        // provides in another state; one begun in its own state is not that.
        f << QStringLiteral("CFOP do conhecimento (%1): o CFOP %2.932 é de uma prestação iniciada fora do estado da "
                            "empresa; esta começa em %3, o estado da empresa")
                 .arg(v.Texto(QStringLiteral("CFOP2")).trimmed(), cfop.left(1), d.ufIni);
    }
    if (TextoAjustado(v.Texto(QStringLiteral("Natureza")), MaxTexto60, AcentosCTe).isEmpty())
        f << QStringLiteral("Natureza da operação do CFOP");

    // The authority takes the document's date (at the clock's time) only up
    // to seven days back and never ahead; a batch already sent is only
    // queried again, whatever the date.
    const QDate emissao = v.Data(QStringLiteral("Emissao"));
    if (!emissao.isValid()) {
        f << QStringLiteral("Data de emissão do conhecimento");
    } else if (v.Texto(QStringLiteral("ReciboNfe")).trimmed().isEmpty()) {
        const QString data = emissao.toString(QStringLiteral("dd/MM/yyyy"));
        if (emissao > hoje)
            f << QStringLiteral("Data de emissão (%1): posterior a hoje").arg(data);
        else if (emissao.daysTo(hoje) >= 7)
            f << QStringLiteral("Data de emissão (%1): a SEFAZ recusa o CT-e emitido 7 dias ou mais depois da data do "
                                "conhecimento")
                     .arg(data);
    }

    // The company's columns carry no suffix; its name and state are its own.
    Registro empresa = e;
    empresa.Definir(QStringLiteral("Nome"), e.Texto(QStringLiteral("RazaoSocial")));
    empresa.Definir(QStringLiteral("Estado"), e.Texto(QStringLiteral("UF")));
    conferirParte(f, empresa, ParteCTe{"da empresa", ""}, true);
    // The issuer's registration has no "ISENTO" in the layout: digits only.
    const int digitosIE = SomenteNumeros(e.Texto(QStringLiteral("Inscricao"))).size();
    if (digitosIE < 2 || digitosIE > 14) f << QStringLiteral("Inscrição estadual da empresa");
    const InscricaoEstadual rntrc = LerInscricao(e.Texto(QStringLiteral("RNTCR")));
    if (rntrc.tipo != InscricaoEstadual::Isento && rntrc.digitos.size() != 8) f << QStringLiteral("RNTRC da empresa");

    conferirParte(f, v, Remetente);
    if (d.exterior
        && (DigitosEntre(d.cMunIni, 7, 7) != d.cMunIni || TextoAjustado(d.xMunIni, MaxTexto60, AcentosCTe).size() < 2
            || CodigoUF(d.ufIni).isEmpty()))
        f << QStringLiteral("Cidade de coleta (remetente no exterior)");
    conferirParte(f, v, Destinatario);
    if (d.toma == u"4") conferirParte(f, v, *d.tomador);

    // The keys are checked here whatever was checked when they were typed:
    // rows stored earlier, or by another way, reach the authority only so.
    if (d.complemento) {
        const QString complementado = v.Texto(QStringLiteral("NFeReferenciada")).trimmed();
        if (const QString defeito = DefeitoChaveCTeComplementado(complementado); !defeito.isEmpty())
            f << QStringLiteral("Chave do CT-e complementado (%1): %2").arg(complementado, defeito);
    } else {
        if (doc.estoque && doc.estoque->Texto(QStringLiteral("Produto")) == u"0000")
            f << QStringLiteral("Chave do CT-e complementado: o conhecimento é um complemento de valores; informe-a em "
                                "\"CTE referenciado\"");
        if (doc.nfe.isEmpty()) f << QStringLiteral("Informe as notas fiscais transportadas");
        QStringList vistas;
        for (const Registro& nf : doc.nfe) {
            const QString chave = nf.Texto(QStringLiteral("NF")).trimmed();
            const QString digitos = SomenteNumeros(chave);
            if (!ChaveAcessoConfere(digitos)) {
                f << QStringLiteral("Chave da NF-e %1: não confere com o seu dígito verificador").arg(chave);
            } else if (digitos.mid(20, 2) != u"55") {
                f << QStringLiteral("Chave da NF-e %1: é de um documento modelo %2; o conhecimento transporta NF-e, modelo 55")
                         .arg(chave, digitos.mid(20, 2));
            } else if (const QString defeito = DefeitoEstadoOuMesDaChave(digitos); !defeito.isEmpty()) {
                f << QStringLiteral("Chave da NF-e %1: %2").arg(chave, defeito);
            }
            vistas << digitos;
        }
        // The authority takes each NF-e once in a document.
        QStringList repetidas;
        for (const QString& k : vistas)
            if (!k.isEmpty() && vistas.count(k) > 1 && !repetidas.contains(k)) {
                repetidas << k;
                f << QStringLiteral("Chave da NF-e %1: informada %2 vezes no conhecimento").arg(k).arg(vistas.count(k));
            }
    }

    if (d.partilha && !aliquotaInternaFim(doc))
        f << QStringLiteral("Alíquota interna de %1 no cadastro de ICMS (partilha do ICMS com o estado de destino)")
                 .arg(d.ufFim);
    return f;
}

QString MensagemCamposFaltandoCTe(const QStringList& faltam)
{
    if (faltam.isEmpty()) return {};
    return QStringLiteral("O CT-e não pode ser emitido: complete ou corrija os dados abaixo e imprima de novo:\n\n- ")
           + faltam.join(QStringLiteral("\n- "));
}

CorpoXmlCTe EscreverXmlCTe(const DocumentoFiscal& doc, const OpcoesXmlCTe& opcoes)
{
    const QDate hoje = (opcoes.relogio ? opcoes.relogio() : QDateTime::currentDateTime()).date();
    const QString faltam = MensagemCamposFaltandoCTe(CamposFaltandoCTe(doc, hoje));
    if (!faltam.isEmpty()) throw ErroFiscal(faltam);
    const QString fora = MensagemValoresForaDoCTe(ValoresForaDoCTe(doc));
    if (!fora.isEmpty()) throw ErroFiscal(fora);
    return EscritaCTe(doc, opcoes).escrever();
}

QByteArray CompletarXmlCTe(const QByteArray& corpo, const QString& blocoSuplemento)
{
    EscritorXml fim;
    fim.Literal(blocoSuplemento);
    fim.Fecha(QStringLiteral("CTe"));
    return corpo + fim.Bytes();
}

XmlCTe GerarXmlCTe(const DocumentoFiscal& doc, const OpcoesXmlCTe& opcoes, bibliotecacte::ICteLibrary& biblioteca,
                   const QString& enderecoQRCode, const QString& certificado)
{
    XmlCTe r;
    r.corpo = EscreverXmlCTe(doc, opcoes);
    r.bytes = r.corpo.bytes;
    // The QR code names the document's environment, as its tpAmb does.
    const bibliotecacte::Suplemento s =
        biblioteca.infCTeSupl(enderecoQRCode, r.corpo.chave.chave, opcoes.tipoCTe.trimmed() == u"1" ? 1 : 2, certificado);
    r.status = s.status;
    r.mensagem = s.mensagem;
    if (s.status != bibliotecacte::SuplementoGerado) return r;
    r.completo = true;
    r.qrCode = s.qrCode;
    r.bytes = CompletarXmlCTe(r.corpo.bytes, s.bloco);
    return r;
}

void GravarChaveCTe(db::Database& banco, const QString& chave, const QString& chaveCTe, const QString& qrCode)
{
    db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET ChaveCTe = ?, QRCodeCTe = ? WHERE Chave = ?"),
                  {chaveCTe, qrCode, chave});
}

}
