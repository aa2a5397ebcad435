// The banks' own return files show the form of the number field: for each
// record of a real file, the number our reader takes from it is the one
// the bank's field holds, and it is the number our slip of that account
// stores for the same counter, check digit included where the file carries
// it. So slip, remittance and return speak of one number in one form.
#include "bankcollection/Boleto.h"
#include "bankcollection/Retorno.h"
#include "platform/testsupport/DadosTeste.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct ArquivoDoBanco {
    const char* nome;
    const char* arquivo;                     // in TEST_DATA_DIR
    ContaCobranca conta;
    retorno::Familia familia;
    receivables::JanelaCobranca janela = receivables::JanelaCobranca::Receber;
    // The bank's field in a detail line (CNAB 400) or segment T (CNAB 240),
    // as the bank writes it.
    std::function<QString(const QString& linha)> campoDoBanco;
    // The counter our slip numbers that título from, read from the field.
    std::function<qint64(const QString& campo)> contador;
    QDate emissao = QDate(2017, 3, 1);
    // What a record's line says of the account (Itaú: its portfolio).
    std::function<void(ContaCobranca&, const QString& linha)> daLinha = {};
    // Whether the file's check digits are ours (see the case).
    bool mesmoDigito = true;
    // Records of the file whose check digit no setting of the account gives.
    QStringList foraDaConta = {};
};

ContaCobranca contaDoBanco(const char* descricao, QVariantMap campos)
{
    ContaCobranca c;
    c.Operacao = QStringLiteral("40");
    c.Descricao = QString::fromUtf8(descricao);
    c.PreImpresso = QStringLiteral("F");
    c.Agencia = campos.value(u"Agencia"_qs).toString();
    c.DGAgencia = campos.value(u"DGAgencia"_qs).toString();
    c.CC = campos.value(u"CC"_qs).toString();
    c.DGCC = campos.value(u"DGCC"_qs).toString();
    c.Convenio = campos.value(u"Convenio"_qs).toString();
    c.Carteira = campos.value(u"Carteira"_qs).toString();
    if (campos.contains(u"Posto"_qs)) c.Posto = campos.value(u"Posto"_qs).toString();
    if (campos.contains(u"LayoutCobranca"_qs)) c.LayoutCobranca = campos.value(u"LayoutCobranca"_qs).toString();
    return c;
}

QString meio(const QString& l, int posicao, int largura) { return l.mid(posicao - 1, largura); }

const QList<ArquivoDoBanco>& arquivosDosBancos()
{
    static const QList<ArquivoDoBanco> a = [] {
        using F = retorno::Familia;
        using J = receivables::JanelaCobranca;
        QList<ArquivoDoBanco> l;
        // Caixa writes at 40-57 the portfolio (modality), fifteen digits and
        // the check digit: the short agreement's slip number whole.
        l << ArquivoDoBanco{"Caixa 240", "retorno/RetCaixa240.ret",
                            contaDoBanco("Caixa Econômica Federal", {{"Agencia", "0308"}, {"DGAgencia", "5"},
                                                                     {"Convenio", "202280"}, {"Carteira", "24"}}),
                            F::CNAB240, J::Receber, [](const QString& t) { return meio(t, 40, 18); },
                            [](const QString& c) { return c.mid(2, 15).toLongLong(); }};
        l << ArquivoDoBanco{"Caixa 240, outro arquivo", "retorno/caixa_cnab240.ret",
                            contaDoBanco("Caixa Econômica Federal", {{"Agencia", "1234"}, {"DGAgencia", "2"},
                                                                     {"Convenio", "043210"}, {"Carteira", "24"}}),
                            F::CNAB240, J::Receber, [](const QString& t) { return meio(t, 40, 18); },
                            [](const QString& c) { return c.mid(2, 15).toLongLong(); }};
        l << ArquivoDoBanco{"Caixa 240, contratos", "retorno/RetCaixa240.ret",
                            contaDoBanco("Caixa Econômica Federal", {{"Agencia", "0308"}, {"DGAgencia", "5"},
                                                                     {"Convenio", "202280"}, {"Carteira", "24"}}),
                            F::CNAB240, J::Contratos, [](const QString& t) { return meio(t, 40, 18); },
                            [](const QString& c) { return c.mid(2, 15).toLongLong(); }};
        // Banco do Nordeste: seven digits and the check digit at 63-70, then zeros.
        const ContaCobranca nordeste =
            contaDoBanco("Banco do Nordeste", {{"Agencia", "0217"}, {"CC", "0005691"}, {"DGCC", "1"}, {"Carteira", "21"}});
        for (const J janela : {J::Receber, J::Contratos})
            l << ArquivoDoBanco{janela == J::Receber ? "Banco do Nordeste 400" : "Banco do Nordeste 400, contratos",
                                "retorno/CNAB400BANCONORDESTE.RET", nordeste, F::CNAB400, janela,
                                [](const QString& d) { return meio(d, 63, 8); },
                                [](const QString& c) { return c.left(7).toLongLong(); }};
        // Itaú: eight digits at 63-70; the same with the check digit at
        // 86-94; the portfolio of each record at 83-85.
        {
            ArquivoDoBanco i{"Itaú 400", "CNAB400ITAU.RET",
                             contaDoBanco("Banco Itaú S.A.", {{"Agencia", "0730"}, {"CC", "03511"}, {"DGCC", "0"},
                                                              {"Carteira", "109"}}),
                             F::CNAB400, J::Receber, [](const QString& d) { return meio(d, 86, 9); },
                             [](const QString& c) { return c.left(8).toLongLong(); }};
            i.daLinha = [](ContaCobranca& c, const QString& d) { c.Carteira = meio(d, 83, 3); };
            l << i;
        }
        // Bradesco: eleven digits and the check character at 71-82. The
        // file's first record carries a digit portfolio 09 does not give.
        {
            ArquivoDoBanco b{"Bradesco 400", "retorno/CNAB400BRADESCO.RET",
                             contaDoBanco("Bradesco", {{"Agencia", "1467"}, {"CC", "0019669"}, {"DGCC", "P"},
                                                       {"Carteira", "09"}, {"Convenio", "4540691"}}),
                             F::CNAB400, J::Receber, [](const QString& d) { return meio(d, 71, 12); },
                             [](const QString& c) { return c.left(11).toLongLong(); }};
            b.foraDaConta = {u"000000000303"_qs};
            l << b;
        }
        // Sicoob: seven digits and the check digit at 38-47, where the
        // remittance writes them. The file's check digits are not the ones
        // the slip's formula gives (the account's code in the bank may not
        // be the agency and account of the header): the number alone.
        {
            ArquivoDoBanco c{"Sicoob 240", "retorno/CNAB240SICOOB.RET",
                             contaDoBanco("SICOOB", {{"Agencia", "3039"}, {"CC", "48981"}, {"DGCC", "6"}, {"Carteira", "1"},
                                                     {"LayoutCobranca", "CNAB240"}}),
                             F::CNAB240, J::Receber, [](const QString& t) { return meio(t, 38, 10); },
                             [](const QString& c) { return c.mid(2, 7).toLongLong(); }};
            c.mesmoDigito = false;
            l << c;
        }
        return l;
    }();
    return a;
}

}

TEST(NossoNumeroDosBancos, OCampoDoBancoEONumeroDoNossoBoleto)
{
    for (const ArquivoDoBanco& a : arquivosDosBancos()) {
        SCOPED_TRACE(a.nome);
        const QList<retorno::LinhaArquivo> linhas =
            retorno::LinhasDoArquivo(dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/") + QString::fromLatin1(a.arquivo)));
        ASSERT_TRUE(retorno::ConfereCabecalho(linhas, a.conta, a.familia));
        const QList<retorno::OcorrenciaRetorno> registros =
            retorno::LerOcorrencias(linhas, a.conta, a.familia, a.janela, false, QDate(2017, 6, 1));
        // The lines the records were read from, in order.
        QStringList campos, detalhes;
        for (const retorno::LinhaArquivo& l : linhas.mid(1)) {
            const bool detalhe = a.familia == retorno::Familia::CNAB240 ? l.texto.mid(13, 1) == u"T"
                                                                         : l.texto.startsWith(u'1');
            if (!detalhe) continue;
            campos << a.campoDoBanco(l.texto);
            detalhes << l.texto;
        }
        ASSERT_EQ(registros.size(), campos.size());
        ASSERT_FALSE(registros.isEmpty());
        const bool comDigito = retorno::NossoNumeroComDigito(a.conta, a.familia, a.janela);
        int comparados = 0;
        for (int i = 0; i < registros.size(); ++i) {
            const QString campo = campos[i].trimmed();
            const retorno::NossoNumeroLido lido = retorno::LerNossoNumeroRegistro(registros[i].nossoNumero, comDigito);
            if (lido.numero.isEmpty()) continue;   // a record of no título (a zero field)
            SCOPED_TRACE(campo.toStdString());
            // The number the reader takes is the bank's field's.
            const retorno::NossoNumeroLido doBanco = retorno::LerNossoNumeroRegistro(campo, true);
            EXPECT_EQ(lido.numero, doBanco.numero) << registros[i].nossoNumero.toStdString();
            // Our slip of that account numbers the título with the same
            // number, and the same check digit where the file gives it.
            if (a.foraDaConta.contains(campo)) continue;
            ContaCobranca conta = a.conta;
            conta.NN = a.contador(campo);
            if (a.daLinha) a.daLinha(conta, detalhes[i]);
            const DadosBoleto d = MontarBoleto(conta, {QString(), QString(), a.emissao, QDate(2017, 6, 30)},
                                               Currency::fromInt(100), QDate(2017, 6, 30));
            ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
            bool mesmo = false;
            for (const retorno::NossoNumeroLido& g : retorno::LeiturasNossoNumeroTitulo(d.NossoNumero, true))
                mesmo = mesmo || (g.numero == doBanco.numero && (!a.mesmoDigito || g.digito == doBanco.digito));
            EXPECT_TRUE(mesmo) << "boleto " << d.NossoNumero.toStdString() << ", banco " << campo.toStdString();
            ++comparados;
        }
        EXPECT_GT(comparados, 0);
    }
}
