#include "fiscal/XmlCTe.h"

#include "core/Rotinas.h"
#include "fiscal/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/fiscal/DataHoraFiscal.h"
#include "fiscal/ErroFiscal.h"
#include "platform/db/Sql.h"
#include "platform/fiscal/EscritorXml.h"

namespace fiscal {

namespace {

QString valorCTe(Currency c)
{
    return c.rounded(2).toPlainString(2);
}

// A rate as the decimal it was stored as, rounded once to two places.
QString percentualCTe(double p)
{
    return Exact::fromDouble(p).toCurrency(arredondamento::AliquotaCTe).toPlainString(2);
}

// A registration typed as "ISENTO", in any case.
bool isento(const QString& inscricao)
{
    return inscricao.trimmed().compare(QStringLiteral("ISENTO"), Qt::CaseInsensitive) == 0;
}

// Writes the CT-e lines of one document.
class EscritaCTe {
public:
    EscritaCTe(const DocumentoFiscal& d, const OpcoesXmlCTe& o) : doc(d), v(d.vendas), e(d.empresa), op(o) {}

    CorpoXmlCTe escrever();

private:
    QString t(const QString& campo) const { return v.Texto(campo); }
    QString ac(const QString& texto) const { return Acentuacao(texto, TabelaAcentos::Pares26); }
    QString tv(const QString& campo) const { return ac(t(campo)); }         // accent-stripped text
    QString dv(const QString& campo) const { return SomenteNumeros(t(campo)); }
    bool homologacao() const { return op.tipoCTe == u"2"; }
    bool exterior() const { return t(QStringLiteral("UFRemetente")) == u"EX"; }
    bool recebedorSemInscricao() const { return t(QStringLiteral("Inscricao")).trimmed().isEmpty(); }

    void el(const QString& nome, const QString& valor) { x.Elemento(nome, valor); }
    // The schema refuses an empty element: an optional one is left out instead.
    void opcional(const QString& nome, const QString& valor)
    {
        if (!valor.isEmpty()) el(nome, valor);
    }
    void fixo(const QString& linha) { x.Literal(linha); }
    void documentoParte(const QString& digitos);
    void inscricaoEstadual(const QString& valor);
    void inscricaoDaParte(const QString& valor);
    void nome(const QString& valor) { el(QStringLiteral("xNome"), homologacao() ? NomeHomologacao : ac(valor)); }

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
    EscritorXml x;
};

// CNPJ when there are more than 13 digits, else CPF.
void EscritaCTe::documentoParte(const QString& digitos)
{
    el(digitos.size() > 13 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), digitos);
}

// "ISENTO" as it is; any other registration by its digits.
void EscritaCTe::inscricaoEstadual(const QString& valor)
{
    el(QStringLiteral("IE"), isento(valor) ? QStringLiteral("ISENTO") : SomenteNumeros(valor));
}

// The registration of a sender, recipient or consignee, alike for all three:
// "ISENTO" as it is, any other by its digits, and none at all (no element)
// when the party has no registration.
void EscritaCTe::inscricaoDaParte(const QString& valor)
{
    if (isento(valor)) el(QStringLiteral("IE"), QStringLiteral("ISENTO"));
    else opcional(QStringLiteral("IE"), SomenteNumeros(valor));
}

void EscritaCTe::ide(const ChaveAcesso& chave)
{
    const QDateTime agora = op.relogio ? op.relogio() : QDateTime::currentDateTime();
    x.Abre(QStringLiteral("ide"));
    el(QStringLiteral("cUF"), chave.cUF);
    el(QStringLiteral("cCT"), chave.codigoNumerico);
    el(QStringLiteral("CFOP"), dv(QStringLiteral("CFOP2")));
    el(QStringLiteral("natOp"), tv(QStringLiteral("Natureza")));
    fixo(QStringLiteral("<mod>57</mod>"));
    el(QStringLiteral("serie"), QString::number(chave.serie));
    el(QStringLiteral("nCT"), QString::number(chave.numero));
    el(QStringLiteral("dhEmi"), DataHoraFiscal(v.Data(QStringLiteral("Emissao")), agora.time(), agora.offsetFromUtc()));
    fixo(QStringLiteral("<tpImp>1</tpImp>"));
    fixo(QStringLiteral("<tpEmis>1</tpEmis>"));
    el(QStringLiteral("cDV"), chave.digito);
    el(QStringLiteral("tpAmb"), op.tipoCTe);
    const bool complementoDeValores = doc.estoque && doc.estoque->Texto(QStringLiteral("Produto")) == u"0000";
    fixo(complementoDeValores ? QStringLiteral("<tpCTe>1</tpCTe>") : QStringLiteral("<tpCTe>0</tpCTe>"));
    fixo(QStringLiteral("<procEmi>0</procEmi>"));
    fixo(QStringLiteral("<verProc>CTe_Util.dll</verProc>"));
    el(QStringLiteral("cMunEnv"), e.Texto(QStringLiteral("IBGECidade")));
    el(QStringLiteral("xMunEnv"), ac(e.Texto(QStringLiteral("Cidade"))));
    el(QStringLiteral("UFEnv"), e.Texto(QStringLiteral("UF")));
    fixo(QStringLiteral("<modal>01</modal>"));
    fixo(QStringLiteral("<tpServ>0</tpServ>"));
    if (!exterior()) {
        el(QStringLiteral("cMunIni"), t(QStringLiteral("IBGECidadeRemetente")));
        el(QStringLiteral("xMunIni"), tv(QStringLiteral("CidadeRemetente")));
        el(QStringLiteral("UFIni"), t(QStringLiteral("UFRemetente")));
    } else {
        // A sender abroad: the service starts at the collection city.
        el(QStringLiteral("cMunIni"), t(QStringLiteral("Coleta")));
        el(QStringLiteral("xMunIni"), tv(QStringLiteral("CidadeColeta")));
        el(QStringLiteral("UFIni"), t(QStringLiteral("UF")));
    }
    el(QStringLiteral("cMunFim"), t(QStringLiteral("IBGECidade")));
    el(QStringLiteral("xMunFim"), tv(QStringLiteral("Cidade")));
    el(QStringLiteral("UFFim"), t(QStringLiteral("Estado")));
    fixo(QStringLiteral("<retira>0</retira>"));
    fixo(QStringLiteral("<xDetRetira>Detalhes</xDetRetira>"));
    const QString inscricao = t(QStringLiteral("Inscricao")).trimmed();
    if (inscricao.isEmpty()) fixo(QStringLiteral("<indIEToma>9</indIEToma>"));
    else if (isento(inscricao)) fixo(QStringLiteral("<indIEToma>2</indIEToma>"));
    else fixo(QStringLiteral("<indIEToma>1</indIEToma>"));
    tomador();
    x.Fecha(QStringLiteral("ide"));
}

void EscritaCTe::tomador()
{
    const QString paga = t(QStringLiteral("FretePorConta"));
    if (paga != u"Cosignatário") {
        const QString toma = paga == u"Remetente" ? QStringLiteral("0") : paga == u"Destinatário" ? QStringLiteral("3") : QStringLiteral("2");
        x.Abre(QStringLiteral("toma3"));
        el(QStringLiteral("toma"), toma);
        x.Fecha(QStringLiteral("toma3"));
        return;
    }
    x.Abre(QStringLiteral("toma4"));
    fixo(QStringLiteral("<toma>4</toma>"));
    documentoParte(dv(QStringLiteral("CGCCosignatario")));
    inscricaoDaParte(t(QStringLiteral("InscricaoCosignatario")));
    nome(t(QStringLiteral("NomeCosignatario")));
    if (!homologacao()) opcional(QStringLiteral("xFant"), tv(QStringLiteral("FantasiaCosignatario")).trimmed());
    opcional(QStringLiteral("fone"), dv(QStringLiteral("FoneCosignatario")));
    x.Abre(QStringLiteral("enderToma"));
    el(QStringLiteral("xLgr"), tv(QStringLiteral("EnderecoCosignatario")));
    fixo(QStringLiteral("<nro>0</nro>"));
    el(QStringLiteral("xBairro"), tv(QStringLiteral("BairroCosignatario")));
    el(QStringLiteral("cMun"), t(QStringLiteral("IBGECidadeCosignatario")));
    el(QStringLiteral("xMun"), tv(QStringLiteral("CidadeCosignatario")));
    if (!exterior()) opcional(QStringLiteral("CEP"), dv(QStringLiteral("CEPCosignatario")));
    el(QStringLiteral("UF"), t(QStringLiteral("UFCosignatario")));
    fixo(QStringLiteral("<cPais>1058</cPais>"));
    fixo(QStringLiteral("<xPais>BRASIL</xPais>"));
    x.Fecha(QStringLiteral("enderToma"));
    x.Fecha(QStringLiteral("toma4"));
}

void EscritaCTe::emitente()
{
    x.Abre(QStringLiteral("emit"));
    el(QStringLiteral("CNPJ"), SomenteNumeros(e.Texto(QStringLiteral("CGC"))));
    inscricaoEstadual(e.Texto(QStringLiteral("Inscricao")));
    el(QStringLiteral("xNome"), ac(e.Texto(QStringLiteral("RazaoSocial"))));
    opcional(QStringLiteral("xFant"), ac(e.Texto(QStringLiteral("Fantasia"))).trimmed());
    x.Abre(QStringLiteral("enderEmit"));
    el(QStringLiteral("xLgr"), ac(e.Texto(QStringLiteral("Endereco"))));
    fixo(QStringLiteral("<nro>0</nro>"));
    el(QStringLiteral("xBairro"), ac(e.Texto(QStringLiteral("Bairro"))));
    el(QStringLiteral("cMun"), e.Texto(QStringLiteral("IBGECidade")));
    el(QStringLiteral("xMun"), ac(e.Texto(QStringLiteral("Cidade"))));
    opcional(QStringLiteral("CEP"), SomenteNumeros(e.Texto(QStringLiteral("CEP"))));
    el(QStringLiteral("UF"), e.Texto(QStringLiteral("UF")));
    opcional(QStringLiteral("fone"), SomenteNumeros(e.Texto(QStringLiteral("Fone"))));
    x.Fecha(QStringLiteral("enderEmit"));
    x.Fecha(QStringLiteral("emit"));
}

void EscritaCTe::remetente()
{
    x.Abre(QStringLiteral("rem"));
    documentoParte(dv(QStringLiteral("CGCRemetente")));
    inscricaoDaParte(t(QStringLiteral("InscricaoRemetente")));
    nome(t(QStringLiteral("NomeRemetente")));
    opcional(QStringLiteral("xFant"), tv(QStringLiteral("FantasiaRemetente")).trimmed());
    opcional(QStringLiteral("fone"), dv(QStringLiteral("FoneRemetente")));
    x.Abre(QStringLiteral("enderReme"));
    el(QStringLiteral("xLgr"), tv(QStringLiteral("EnderecoRemetente")));
    fixo(QStringLiteral("<nro>0</nro>"));
    el(QStringLiteral("xBairro"), tv(QStringLiteral("BairroRemetente")));
    el(QStringLiteral("cMun"), t(QStringLiteral("IBGECidadeRemetente")));
    el(QStringLiteral("xMun"), tv(QStringLiteral("CidadeRemetente")));
    if (!exterior()) opcional(QStringLiteral("CEP"), dv(QStringLiteral("CEPRemetente")));
    el(QStringLiteral("UF"), t(QStringLiteral("UFRemetente")));
    fixo(QStringLiteral("<cPais>1058</cPais>"));
    fixo(QStringLiteral("<xPais>BRASIL</xPais>"));
    x.Fecha(QStringLiteral("enderReme"));
    x.Fecha(QStringLiteral("rem"));
}

void EscritaCTe::destinatario()
{
    x.Abre(QStringLiteral("dest"));
    documentoParte(dv(QStringLiteral("CGC")));
    inscricaoDaParte(t(QStringLiteral("Inscricao")));
    nome(t(QStringLiteral("Nome")));
    opcional(QStringLiteral("fone"), dv(QStringLiteral("Fone")));
    x.Abre(QStringLiteral("enderDest"));
    el(QStringLiteral("xLgr"), tv(QStringLiteral("Endereco")));
    fixo(QStringLiteral("<nro>0</nro>"));
    el(QStringLiteral("xBairro"), tv(QStringLiteral("Bairro")));
    el(QStringLiteral("cMun"), t(QStringLiteral("IBGECidade")));
    el(QStringLiteral("xMun"), tv(QStringLiteral("Cidade")));
    opcional(QStringLiteral("CEP"), dv(QStringLiteral("CEP")));
    el(QStringLiteral("UF"), tv(QStringLiteral("Estado")));
    fixo(QStringLiteral("<cPais>1058</cPais>"));
    fixo(QStringLiteral("<xPais>BRASIL</xPais>"));
    x.Fecha(QStringLiteral("enderDest"));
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
        el(QStringLiteral("pICMS"), percentualCTe(v.Real(QStringLiteral("ICMS"))));
        el(QStringLiteral("vICMS"), valorCTe(v.Moeda(QStringLiteral("ICMSValor"))));
        x.Fecha(QStringLiteral("ICMS00"));
    } else {
        x.Abre(QStringLiteral("ICMSSN"));
        fixo(QStringLiteral("<CST>90</CST>"));
        fixo(QStringLiteral("<indSN>1</indSN>"));
        x.Fecha(QStringLiteral("ICMSSN"));
    }
    x.Fecha(QStringLiteral("ICMS"));
    if (recebedorSemInscricao()) {
        Currency s;
        for (const char* c : {"FretePeso", "FreteValor", "SecCat", "Despacho", "Pedagio", "Ademe", "Awb", "Outros"})
            s += v.Moeda(QLatin1String(c));
        const Currency parte = s.percent(17, arredondamento::PartilhaICMS);
        x.Abre(QStringLiteral("ICMSUFFim"));
        el(QStringLiteral("vBCUFFim"), valorCTe(s));
        fixo(QStringLiteral("<pFCPUFFim>17.00</pFCPUFFim>"));
        fixo(QStringLiteral("<pICMSUFFim>17.00</pICMSUFFim>"));
        fixo(QStringLiteral("<pICMSInter>17.00</pICMSInter>"));
        el(QStringLiteral("vFCPUFFim"), valorCTe(parte));
        el(QStringLiteral("vICMSUFFim"), valorCTe(parte));
        fixo(QStringLiteral("<vICMSUFIni>0.00</vICMSUFIni>"));
        x.Fecha(QStringLiteral("ICMSUFFim"));
    }
    x.Fecha(QStringLiteral("imp"));
}

void EscritaCTe::normalOuComplemento()
{
    const QString complementado = t(QStringLiteral("NFeReferenciada")).trimmed();
    if (!complementado.isEmpty()) {
        if (!ChaveValida(complementado))
            throw ErroFiscal(QStringLiteral("A chave do CT-e complementado (%1) não é uma chave de acesso válida de 44 "
                                            "dígitos; corrija o campo NF-e referenciada.")
                                 .arg(complementado));
        x.Abre(QStringLiteral("infCteComp"));
        el(QStringLiteral("chCTe"), complementado);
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
    // The schema wants at least one document inside `infDoc`: without
    // carried NF-e the group is left out, not written empty.
    if (!doc.nfe.isEmpty()) {
        x.Abre(QStringLiteral("infDoc"));
        for (const Registro& nf : doc.nfe) {
            x.Abre(QStringLiteral("infNFe"));
            el(QStringLiteral("chave"), nf.Texto(QStringLiteral("NF")));
            x.Fecha(QStringLiteral("infNFe"));
        }
        x.Fecha(QStringLiteral("infDoc"));
    }
    x.Abre(QStringLiteral("infModal"), {{QStringLiteral("versaoModal"), QStringLiteral("3.00")}});
    x.Abre(QStringLiteral("rodo"));
    el(QStringLiteral("RNTRC"), e.Texto(QStringLiteral("RNTCR")));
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

}

namespace {

// One party of the document as the CT-e names it: its values under the
// document's names (`prefixo` + column + `sufixo`).
struct ParteCTe {
    const char* nome;        // in the message: "do remetente"
    QString documento, razao, endereco, bairro, codigoCidade, cidade, uf;
};

void conferirParte(QStringList& faltam, const Registro& r, const ParteCTe& p)
{
    const auto vazio = [&](const QString& campo) { return r.Texto(campo).trimmed().isEmpty(); };
    const QString de = QString::fromUtf8(p.nome);
    if (SomenteNumeros(r.Texto(p.documento)).isEmpty()) faltam << QStringLiteral("CNPJ/CPF ") + de;
    if (vazio(p.razao)) faltam << QStringLiteral("Nome ") + de;
    if (vazio(p.endereco)) faltam << QStringLiteral("Endereço ") + de;
    if (vazio(p.bairro)) faltam << QStringLiteral("Bairro ") + de;
    if (vazio(p.codigoCidade) || vazio(p.cidade)) faltam << QStringLiteral("Cidade ") + de;
    if (vazio(p.uf)) faltam << QStringLiteral("UF ") + de;
}

ParteCTe parteDoDocumento(const char* nome, const QString& sufixo, const QString& colunaUF)
{
    return {nome,
            QStringLiteral("CGC") + sufixo,
            QStringLiteral("Nome") + sufixo,
            QStringLiteral("Endereco") + sufixo,
            QStringLiteral("Bairro") + sufixo,
            QStringLiteral("IBGECidade") + sufixo,
            QStringLiteral("Cidade") + sufixo,
            colunaUF};
}

}

QStringList CamposFaltandoCTe(const DocumentoFiscal& doc)
{
    QStringList faltam;
    const Registro& v = doc.vendas;
    const Registro& e = doc.empresa;
    if (SomenteNumeros(v.Texto(QStringLiteral("CFOP2"))).isEmpty()) faltam << QStringLiteral("CFOP do conhecimento");
    if (v.Texto(QStringLiteral("Natureza")).trimmed().isEmpty()) faltam << QStringLiteral("Natureza da operação do CFOP");

    conferirParte(faltam, e,
                  {"da empresa", QStringLiteral("CGC"), QStringLiteral("RazaoSocial"), QStringLiteral("Endereco"),
                   QStringLiteral("Bairro"), QStringLiteral("IBGECidade"), QStringLiteral("Cidade"), QStringLiteral("UF")});
    // The issuer's registration has no "ISENTO" in the schema: digits only.
    if (SomenteNumeros(e.Texto(QStringLiteral("Inscricao"))).isEmpty())
        faltam << QStringLiteral("Inscrição estadual da empresa");
    if (e.Texto(QStringLiteral("RNTCR")).trimmed().isEmpty()) faltam << QStringLiteral("RNTRC da empresa");

    const bool exterior = v.Texto(QStringLiteral("UFRemetente")) == u"EX";
    conferirParte(faltam, v, parteDoDocumento("do remetente", QStringLiteral("Remetente"), QStringLiteral("UFRemetente")));
    if (exterior && (v.Texto(QStringLiteral("Coleta")).trimmed().isEmpty()
                     || v.Texto(QStringLiteral("CidadeColeta")).trimmed().isEmpty()))
        faltam << QStringLiteral("Cidade de coleta (remetente no exterior)");
    conferirParte(faltam, v, parteDoDocumento("do destinatário", QString(), QStringLiteral("Estado")));
    if (v.Texto(QStringLiteral("FretePorConta")) == u"Cosignatário")
        conferirParte(faltam, v,
                      parteDoDocumento("do consignatário", QStringLiteral("Cosignatario"), QStringLiteral("UFCosignatario")));
    return faltam;
}

QString MensagemCamposFaltandoCTe(const QStringList& faltam)
{
    if (faltam.isEmpty()) return {};
    return QStringLiteral("O CT-e não pode ser emitido: faltam dados obrigatórios. Complete-os e imprima de novo:\n\n- ")
           + faltam.join(QStringLiteral("\n- "));
}

CorpoXmlCTe EscreverXmlCTe(const DocumentoFiscal& doc, const OpcoesXmlCTe& opcoes)
{
    const QString faltam = MensagemCamposFaltandoCTe(CamposFaltandoCTe(doc));
    if (!faltam.isEmpty()) throw ErroFiscal(faltam);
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
    const bibliotecacte::Suplemento s = biblioteca.infCTeSupl(enderecoQRCode, r.corpo.chave.chave, 1, certificado);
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
