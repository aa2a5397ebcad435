#include "bankcollection/Bancos.h"

#include "bankcollection/Remessa.h"

#include <QRegularExpression>

using receivables::JanelaCobranca;

namespace {

using Campo = ArquivoRetornoBanco::Campo;

const JanelaCobranca kBancoReceber = JanelaCobranca::Receber, kBancoContratos = JanelaCobranca::Contratos;

// The CNAB 400 reading of the receivables window, with the reader knowing
// the bank's files.
ArquivoRetornoBanco retorno400()
{
    ArquivoRetornoBanco r;
    r.leitura = ArquivoRetornoBanco::Leitura::CNAB400;
    r.conhecido = true;
    return r;
}

// A bank whose files the reader knows, read as CNAB 240 in the receivables
// window when the account's layout is "CNAB240".
ArquivoRetornoBanco retornoPeloLayout()
{
    ArquivoRetornoBanco r;
    r.conhecido = true;
    return r;
}

// The rows in the order the slip printers have always tested them, so the
// list of banks in a refused slip's message keeps its order.
QList<DadosBanco> montarTabela()
{
    QList<DadosBanco> t;
    const auto linha = [&t](Banco b, const QString& nome, const QString& codigo) -> DadosBanco& {
        DadosBanco d;
        d.banco = b;
        d.nome = nome;
        d.codigo = codigo;
        t.append(d);
        return t.last();
    };
    // Each row is finished before the next one is appended.
    {
        DadosBanco& d = linha(Banco::Bradesco, u"BRADESCO"_qs, u"237"_qs);
        d.boleto = BoletoBanco{u"2379"_qs, u"Bradesco"_qs, u"237-2"_qs, true, true};
        d.formulario = FormularioBanco::Bradesco;
        d.remessas = {
            {kBancoReceber, {}, remessa::NovoEscritorBradesco, u"C{op}{ddMM}1.rem"_qs},
            {kBancoContratos, {}, remessa::NovoEscritorBradesco, u"C{ddMM}1.rem"_qs},
        };
        d.retorno = retorno400();
        d.retorno.nossoNumero400 = d.retorno.nossoNumero400Contratos = Campo{71, 12};
        d.retorno.digitoNoNossoNumero400 = true;   // eleven digits and the digit
        d.retorno.pagamentoNoCredito400 = true;
        d.retorno.cabecalho400 = ArquivoRetornoBanco::Cabecalho400::Convenio;
        d.retorno.nossoNumeroComP = true;
    }
    {
        DadosBanco& d = linha(Banco::Itau, u"BANCO ITAú S.A."_qs, u"341"_qs);
        d.grafias = {u"BANCO ITAÚ S.A."_qs};
        d.boleto = BoletoBanco{u"3419"_qs, u"Banco Itaú SA"_qs, u"341-7"_qs, true, true};
        d.formulario = FormularioBanco::Itau;
        d.remessas = {
            {kBancoReceber, {}, remessa::NovoEscritorItau, u"Cb{op}{ddMM}.txt"_qs},
            {kBancoContratos, {}, remessa::NovoEscritorItau, u"Cn{op}{ddMM}.txt"_qs},
        };
        d.retorno = retorno400();
        d.retorno.nossoNumero400 = d.retorno.nossoNumero400Contratos = Campo{63, 8};
        d.retorno.documento400 = Campo{38, 25};
        d.retorno.pagamentoNoCredito400 = true;
        d.retorno.cabecalho400 = ArquivoRetornoBanco::Cabecalho400::AgenciaConta;
        d.retorno.nossoNumeroT = Campo{41, 8};
    }
    {
        DadosBanco& d = linha(Banco::Nordeste, u"BANCO DO NORDESTE"_qs, u"004"_qs);
        d.boleto = BoletoBanco{u"0049"_qs, u"Banco do Nordeste"_qs, u"004-3"_qs, true, true};
        d.remessas = {
            {kBancoReceber, {}, remessa::NovoEscritorNordeste, {}},
            {kBancoContratos, {}, remessa::NovoEscritorNordeste, {}},
        };
        d.retorno = retorno400();
        // The bank's eight places in both windows: its files carry zeros
        // after them, which read as part of the number would make another.
        d.retorno.nossoNumero400 = d.retorno.nossoNumero400Contratos = Campo{63, 8};
        d.retorno.documento400 = Campo{38, 25};
        d.retorno.digitoNoNossoNumero400 = true;   // seven digits and the digit
    }
    {
        DadosBanco& d = linha(Banco::Unibanco, u"UNIBANCO"_qs, u"409"_qs);
        d.boleto = BoletoBanco{u"4099"_qs, u"Unibanco"_qs, u"409-0"_qs, true, true};
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorUnibanco, u"Uni{ddMM}1.rem"_qs}};
        d.retorno = retorno400();
        d.retorno.digitoNoNossoNumero400 = true;   // the slip's ten digits and the digit
    }
    {
        DadosBanco& d = linha(Banco::Real, u"BANCO REAL"_qs, u"356"_qs);
        d.boleto = BoletoBanco{u"3569"_qs, u"Banco Real"_qs, u"356-5"_qs, true, true};
        d.remessas = {
            {kBancoReceber, {}, remessa::NovoEscritorBancoReal, {}},
            {kBancoContratos, {}, remessa::NovoEscritorBancoReal, {}},
        };
        d.retorno = retornoPeloLayout();
    }
    {
        DadosBanco& d = linha(Banco::BancoDoBrasil, u"BANCO DO BRASIL"_qs, u"001"_qs);
        d.boleto = BoletoBanco{u"0019"_qs, u"Banco do Brasil SA"_qs, u"001-9"_qs, true, true};
        d.dialogo = {true, false, true};
        // The dialog's layout chooses; the contract window writes the CBR641
        // records for every layout but CBR454 and CNAB240.
        d.remessas = {
            {kBancoReceber, u"CBR454"_qs, remessa::NovoEscritorBancoDoBrasilCBR454, {}},
            {kBancoReceber, u"CBR641"_qs, remessa::NovoEscritorBancoDoBrasilCBR641, {}},
            {kBancoReceber, u"CNAB400"_qs, remessa::NovoEscritorBancoDoBrasilCNAB400, {}},
            {kBancoReceber, u"CNAB240"_qs, remessa::NovoEscritorBancoDoBrasil240, u"Cob{op}{ddMMyyyy}.rem"_qs},
            {kBancoContratos, u"CBR454"_qs, remessa::NovoEscritorBancoDoBrasilCBR454, {}},
            {kBancoContratos, u"CBR641"_qs, remessa::NovoEscritorBancoDoBrasilCBR641, {}},
            {kBancoContratos, u"CNAB400"_qs, remessa::NovoEscritorBancoDoBrasilCBR641, {}},
            {kBancoContratos, u"SICOB"_qs, remessa::NovoEscritorBancoDoBrasilCBR641, {}},
            {kBancoContratos, u"SIGCB"_qs, remessa::NovoEscritorBancoDoBrasilCBR641, {}},
            {kBancoContratos, u"CNAB240"_qs, remessa::NovoEscritorBancoDoBrasil240, u"Con{op}{ddMMyyyy}.rem"_qs},
        };
        d.retorno = retornoPeloLayout();
        d.retorno.leitura = ArquivoRetornoBanco::Leitura::CNAB240;
        d.retorno.nossoNumeroTAposConvenio = true;
    }
    {
        DadosBanco& d = linha(Banco::HSBC, u"HSBC"_qs, u"399"_qs);
        d.boleto = BoletoBanco{u"3999"_qs, u"HSBC"_qs, u"399-9"_qs, true, true};
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorHSBC, u"Hs{op}{ddMM}.txt"_qs}};
        d.retorno = retornoPeloLayout();
        d.retorno.baixasHSBC = true;
        d.retorno.digitoNoNossoNumeroT = true;   // the eleven digits the slip stores, the digit last
    }
    {
        DadosBanco& d = linha(Banco::Caixa, u"CAIXA ECONôMICA FEDERAL"_qs, u"104"_qs);
        d.grafias = {u"CAIXA ECONOMICA FEDERAL"_qs, u"CAIXA ECONÔMICA FEDERAL"_qs};
        d.boleto = BoletoBanco{u"1049"_qs, {}, u"104-0"_qs, true, true};
        d.formulario = FormularioBanco::Caixa;
        d.dialogo = {true, true, true};
        d.remessas = {
            {kBancoReceber, {}, remessa::NovoEscritorCaixa, u"Cob{op}{ddMMyyyy}.rem"_qs},
            {kBancoContratos, {}, remessa::NovoEscritorCaixa, u"Cob{op}{ddMMyyyy}.txt"_qs},
        };
        d.retorno = retornoPeloLayout();
        d.retorno.leitura = ArquivoRetornoBanco::Leitura::CNAB240;
        // The bank's files carry the slip's whole number at 40-57 (the
        // portfolio, fifteen digits, the check digit); a file with only
        // 45-57 holds its end, and "14000" in front makes it the number a
        // short agreement's slip stores.
        d.retorno.prefixoNossoNumero240 = u"14000"_qs;
        d.retorno.nossoNumeroTCompleto = Campo{40, 18};
        d.retorno.digitoNoNossoNumeroT = true;
        d.retorno.cabecalho240 = ArquivoRetornoBanco::Cabecalho240::AgenciaConvenio;
        d.retorno.listaLarga = true;
    }
    {
        DadosBanco& d = linha(Banco::Sicoob, u"SICOOB"_qs, u"756"_qs);
        d.boleto = BoletoBanco{u"7569"_qs, u"SICOOB"_qs, u"756"_qs};
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorSicoob, {}}};
        d.retorno = retornoPeloLayout();
        d.retorno.nossoNumeroT = Campo{38, 10};
        d.retorno.digitoNoNossoNumeroT = true;   // the slip's seven digits and the digit, as the remittance sent them
    }
    {
        DadosBanco& d = linha(Banco::Rural, u"BANCO RURAL S. A."_qs, u"453"_qs);
        d.boleto = BoletoBanco{u"4539"_qs, u"Banco Rural S. A"_qs, u"453-7"_qs};
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorRural, u"C{op}{ddMM}1.rem"_qs}};
        d.retorno = retornoPeloLayout();
        d.retorno.digitoNoNossoNumeroT = true;   // seven digits and the digit
    }
    {
        DadosBanco& d = linha(Banco::Santander, u"SANTANDER"_qs, u"033"_qs);
        d.boleto = BoletoBanco{u"0339"_qs, u"Santander"_qs, u"033-7"_qs, false, true};
        d.remessas = {
            {kBancoReceber, {}, remessa::NovoEscritorSantander, {}},
            {kBancoContratos, {}, remessa::NovoEscritorSantander, {}},
        };
        d.retorno = retorno400();
        // The bank's eight places, then blanks, in both windows: so the
        // contract window knows the check digit is last too.
        d.retorno.nossoNumero400 = d.retorno.nossoNumero400Contratos = Campo{63, 8};
        d.retorno.documento400 = Campo{38, 25};
        d.retorno.cabecalho400 = ArquivoRetornoBanco::Cabecalho400::AgenciaConta;
        d.retorno.nossoNumeroT = Campo{41, 13};
        d.retorno.documentoT = Campo{55, 15};
        d.retorno.vencimentoT = 70;
        d.retorno.valorT = 78;
        d.retorno.cabecalho240 = ArquivoRetornoBanco::Cabecalho240::Codigo;
        // Eight places for the number and its digit in CNAB 400; twelve and the digit in segment T.
        d.retorno.digitoNoNossoNumero400 = true;
        d.retorno.digitoNoNossoNumeroT = true;
    }
    {
        DadosBanco& d = linha(Banco::Sicredi, u"SICREDI"_qs, u"748"_qs);
        d.contido = true;
        d.boleto = BoletoBanco{u"7489"_qs, u"SICREDI"_qs, u"748-X"_qs};
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorSicredi, u"{cc}{mes}{dd}.crm"_qs}};
        d.retorno = retornoPeloLayout();
        d.retorno.nossoNumeroT = Campo{38, 20};
        d.retorno.digitoNoNossoNumeroT = true;   // "yy2nnnnnD"
    }
    {
        DadosBanco& d = linha(Banco::Safra, u"BANCO SAFRA S. A."_qs, u"422"_qs);
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorSafra, {}}};
        d.retorno = retorno400();
        d.retorno.digitoNoNossoNumero400 = true;   // eight digits and the digit
    }
    {
        // Bradesco's remittance by telecollection: files of their own, no
        // slip and no return reading.
        DadosBanco& d = linha(Banco::BradescoTele, u"BRADESCO(TELE)"_qs, u"237"_qs);
        d.remessas = {
            {kBancoReceber, {}, remessa::NovoEscritorBradescoTele, u"C{op}{ddMM}1.rem"_qs},
            {kBancoContratos, {}, remessa::NovoEscritorBradescoTele, {}},
        };
    }
    {
        DadosBanco& d = linha(Banco::BBV, u"BBV BANCO"_qs, u"641"_qs);
        d.dialogo = {true, false, false};
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorBBV, {}}};
        d.retorno = retorno400();
        d.retorno.nossoNumero400 = d.retorno.nossoNumero400Contratos = Campo{68, 15};
    }
    {
        DadosBanco& d = linha(Banco::Bandeirantes, u"BANCO BANDEIRANTES S/A"_qs, u"230"_qs);
        d.remessas = {{kBancoReceber, {}, remessa::NovoEscritorBandeirantes, {}}};
        d.retorno = retorno400();
    }
    linha(Banco::Bicbanco, u"BICBANCO"_qs, u"320"_qs).remessas = {
        {kBancoReceber, {}, remessa::NovoEscritorBicbanco, {}},
    };
    linha(Banco::Daycoval, u"BANCO DAYCOVAL"_qs, u"707"_qs).remessas = {
        {kBancoReceber, {}, remessa::NovoEscritorDaycoval, {}},
    };
    linha(Banco::Fibra, u"BANCO FIBRA S/A"_qs, u"224"_qs).remessas = {
        {kBancoReceber, {}, remessa::NovoEscritorFibra, {}},
    };
    {
        DadosBanco& d = linha(Banco::Inter, u"INTER"_qs, u"077"_qs);
        d.remessas = {{kBancoContratos, {}, remessa::NovoEscritorInter, u"CI400_001_{seq7}.rem"_qs}};
        d.retorno = retornoPeloLayout();
    }
    linha(Banco::Mercantil, u"BR BANCO MERCANTIL SA"_qs, {}).formulario = FormularioBanco::Mercantil;
    linha(Banco::Conciliadora, u"CONCILIADORA"_qs, {}).remessas = {
        {kBancoReceber, {}, remessa::NovoEscritorConciliadora, {}},
    };
    return t;
}

// A name as a clerk may type it: letters and digits only, without accents
// or case, and without the company's "S.A." ("Banco Itau" and "BANCO ITAÚ
// S/A" read as "Banco Itaú S.A.").
QString chaveNome(const QString& texto)
{
    QString t;
    for (QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) t += c.toUpper();
    static const QRegularExpression sa(uR"(\s+S\s*[./]?\s*A\.?\s*$)"_qs);
    t.remove(sa);
    QString r;
    for (QChar c : t)
        if (c.isLetterOrNumber()) r += c;
    return r;
}

}

const QList<DadosBanco>& TabelaBancos()
{
    static const QList<DadosBanco> tabela = montarTabela();
    return tabela;
}

const DadosBanco& DadosDoBanco(Banco banco)
{
    for (const DadosBanco& d : TabelaBancos())
        if (d.banco == banco) return d;
    static const DadosBanco nenhum;
    return nenhum;
}

QString TextoReconhecimentoBanco(const QString& descricao)
{
    QString t = descricao;
    for (QChar& c : t) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return t;
}

Banco ReconhecerBanco(const QString& descricao)
{
    const QList<DadosBanco>& tabela = TabelaBancos();
    const QString texto = TextoReconhecimentoBanco(descricao);
    for (const DadosBanco& d : tabela)
        if (texto == d.nome || d.grafias.contains(texto)) return d.banco;
    for (const DadosBanco& d : tabela)
        if (d.contido && texto.contains(d.nome)) return d.banco;
    // What the clerk typed: the same name without accents, case or "S.A.",
    // or the bank's clearing code before its name ("341 - Itaú").
    const QString chave = chaveNome(descricao);
    if (chave.isEmpty()) return Banco::Nenhum;
    for (const DadosBanco& d : tabela) {
        if (chave == chaveNome(d.nome)) return d.banco;
        for (const QString& g : d.grafias)
            if (chave == chaveNome(g)) return d.banco;
    }
    static const QRegularExpression codigo(u"^\\s*(\\d{3})(?!\\d)"_qs);
    if (const QRegularExpressionMatch m = codigo.match(descricao); m.hasMatch()) {
        for (const DadosBanco& d : tabela)
            if (m.captured(1) == d.codigo) return d.banco;
    }
    return Banco::Nenhum;
}

const RemessaBanco* RemessaDoBanco(Banco banco, const QString& layout, JanelaCobranca janela)
{
    const RemessaBanco* qualquer = nullptr;
    for (const RemessaBanco& r : DadosDoBanco(banco).remessas) {
        if (r.janela != janela) continue;
        if (r.layout == layout) return &r;
        if (r.layout.isEmpty() && !qualquer) qualquer = &r;
    }
    return qualquer;
}

QString MensagemBancoNaoSuportado(const QString& descricao, bool (*aceito)(Banco))
{
    QStringList nomes;
    for (const DadosBanco& d : TabelaBancos())
        if (aceito(d.banco)) nomes << d.nome;
    return u"Banco não suportado para boleto: %1. Bancos aceitos: %2."_qs.arg(descricao, nomes.join(u", "_qs));
}
