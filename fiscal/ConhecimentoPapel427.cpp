// The air-cargo paper conhecimento of profile 427: draft quality, the
// three-letter codes of the origin and destination places from the
// air-freight registers, and the amounts in the column of the form that
// belongs to the payer.
#include "fiscal/ConhecimentoPapel.h"

#include "core/ImpressaoTexto.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/textprint/PortaImpressora.h"
#include "platform/ui/Mensagens.h"

namespace fiscal {

namespace {

using namespace papel;

const QByteArray AereoCondensadoSI("\x0f", 1);   // SI alone: condensed pitch on

// The place names are registered in upper case; the sender city is compared
// with only its plain letters a-z raised, accented letters as typed.
QString aereoMaiusculasAZ(QString texto)
{
    // "São Paulo" becomes "SãO PAULO". QString::toUpper would raise the "ã" as well and give the
    // place query another text to compare.
    for (QChar& c : texto)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return texto;
}

// Takes rows de to ate - 1 and stops at the end of the list: with three NF the first list holds
// three and the second is empty. Each number takes a blank and at least six characters, so five
// short ones fill 35 columns.
QString aereoListaNF(const QList<Registro>& nfe, qsizetype de, qsizetype ate)
{
    QString lista;
    for (qsizetype i = de; i < ate && i < nfe.size(); ++i) lista += u' ' + L(nfe[i].Texto(QStringLiteral("NF")), 6);
    return lista;
}

}

// Two lookups in a chain: the sender city gives a place code and its letters, and that code with
// the recipient's city gives the route. Without a place code the route isn't asked for. Each side
// falls back on its own, so the origin may come from the register and the destination from the
// district.
CodigosAereos BuscarCodigosAereos(db::Database* banco, const Registro& v)
{
    CodigosAereos c;
    if (banco) {
        // Only the first row is read, so the order by Registro decides which one counts when a
        // city is registered twice.
        db::sql::Statement lugar = db::sql::exec(
            *banco, QStringLiteral("SELECT Codigo, Sigla FROM Orvalis_OrigemDestino WHERE Descricao = ? ORDER BY Registro"),
            {aereoMaiusculasAZ(v.Texto(QStringLiteral("CidadeRemetente")))});
        QString codigo;
        if (lugar->next()) {
            codigo = lugar->value(0).toString();
            // A row with an empty Codigo is treated like an unknown city: its Sigla is passed over
            // and the origin falls back to the district.
            if (!codigo.isEmpty()) c.origem = lugar->value(1).toString();
        } else {
            // next() is false at the end of the rows and also on a failed fetch. The check keeps a
            // database error from passing for an unknown city.
            db::sql::checkFetch(*lugar);
        }
        if (!codigo.isEmpty()) {
            // The recipient's city is compared as stored, without the raising to upper case the
            // sender city gets.
            db::sql::Statement rota = db::sql::exec(
                *banco,
                QStringLiteral("SELECT OrigemCod, DestCod, DestNome FROM Orvalis_TaxaPeso "
                               "WHERE OrigemCod = ? AND DestNome = ? ORDER BY Registro"),
                {codigo, v.Texto(QStringLiteral("Cidade"))});
            if (rota->next()) c.destino = rota->value(1).toString();
            else db::sql::checkFetch(*rota);
        }
    }
    // Also reached without a database, when both codes come from here: "Centro" gives "Cen", and
    // an empty district leaves the code empty.
    if (c.origem.isEmpty()) c.origem = Primeiros(v.Texto(QStringLiteral("BairroRemetente")), 3);
    if (c.destino.isEmpty()) c.destino = Primeiros(v.Texto(QStringLiteral("Bairro")), 3);
    return c;
}

// The place lookup splits the form. The lines before it are sent first, so a false result doesn't
// mean that nothing was printed. The address lines after it have one set of columns, while the
// amounts block places its values by who pays the freight.
bool LayoutPerfil427(ImpressaoTexto& s, const DadosConhecimentoPapel& d)
{
    const Registro& v = d.doc.vendas;
    const Registro& e = d.doc.empresa;
    auto t = [&v](const char* campo) { return v.Texto(QLatin1String(campo)); };
    auto linha = [&s](const QString& texto) { s.Linha(texto); };
    auto normal = [&s] { s.Codigo(textprint::codigo::EspacamentoNormal); };
    auto passo = [&s] { s.PassoFino(13); };
    auto reais = [](double valor) { return formato::FormatFloat(QStringLiteral("R$ #,##0.00"), valor); };
    auto doisDecimais = [](double valor) { return formato::FormatFloat(QStringLiteral("#,##0.00"), valor); };

    // The NF lists and the weight total are built before the first line.
    const QString lista1 = aereoListaNF(d.doc.nfe, 0, 5);
    // Numbers past the tenth appear in neither list, while the weight total counts their rows too.
    const QString lista2 = aereoListaNF(d.doc.nfe, 5, 10);
    const double peso = PesoTotal(d.doc);

    // Both codes must come before the first text, whose 90 leading blanks are counted in condensed
    // pitch.
    s.Rascunho();                                                                       // 1
    s.Codigo(AereoCondensadoSI);
    linha(Brancos(90) + L(Primeiros(t("Documento"), 20), 20));
    s.LinhaEmBranco();                                                                  // 2
    normal();                                                                           // 3
    passo();
    normal();                                                                           // 4
    s.LinhaEmBranco();
    for (int i = 5; i <= 12; ++i) s.LinhaEmBranco();                                    // 5 to 12

    CodigosAereos codigos;
    // Only errors that carry a message are caught here; any other exception passes on to the
    // caller.
    try {
        codigos = BuscarCodigosAereos(d.banco, v);
    } catch (const ErroComMensagem& erro) {
        // What went out stays printed; the form stops here.
        ui::ErroPadrao(erro.mensagem());
        return false;
    }

    linha(Brancos(1) + L(t("NomeRemetente"), 63));                                      // 13
    linha(Brancos(1) + L(t("CGCRemetente"), 28) + Brancos(14) + R(t("Coleta"), 45));    // 14
    linha(Brancos(1) + L(t("InscricaoRemetente"), 30) + Brancos(11) + R(t("Entrega"), 40));  // 15
    linha(Brancos(1) + L(Primeiros(t("EnderecoRemetente"), 39), 40));                   // 16
    linha(Brancos(1) + L(Primeiros(t("BairroRemetente"), 29), 30) + Brancos(6)          // 17
          + L(Primeiros(t("CidadeRemetente"), 20), 22));
    // The inner text is padded as one piece: 10 + 8 + 2 + 10 = 30 columns leave 10 for the phone
    // before the gap that leads to the NF list.
    linha(Brancos(1)                                                                    // 18
          + L(L(t("CEPRemetente"), 10) + Brancos(8) + L(t("UFRemetente"), 2) + Brancos(10) + t("FoneRemetente"), 40)
          + Brancos(24) + L(lista1, 20));
    linha(Brancos(1) + L(Brancos(9) + lista2, 60));                                     // 19
    for (int i = 20; i <= 22; ++i) s.LinhaEmBranco();                                   // 20 to 22
    linha(Brancos(1) + L(t("Nome"), 63));                                               // 23
    linha(Brancos(1) + L(t("CGC"), 28));                                                // 24
    linha(Brancos(1) + L(t("Inscricao"), 30));                                          // 25
    linha(Brancos(1) + L(Primeiros(t("Endereco"), 39), 40) + Brancos(38) + R(t("Emissor"), 12) + Brancos(5)  // 26
          + R(t("Documento"), 12));
    linha(Brancos(1) + L(Primeiros(t("Bairro"), 30), 30) + L(Primeiros(t("Cidade"), 17), 25) + Brancos(10)  // 27
          + R(e.Texto(QStringLiteral("Inscricao")), 12));
    linha(Brancos(1) + L(L(t("CEP"), 10) + Brancos(8) + t("UF") + Brancos(13) + t("Fone"), 40));  // 28
    linha(Brancos(1) + L(Brancos(64) + R(Campo(v, QStringLiteral("ValorNF"), QStringLiteral("#,##0.00")), 9), 80));  // 29
    s.LinhaEmBranco();                                                                  // 30
    const QString natureza = L(Primeiros(t("DescricaoNaturezaCarga"), 12), 12);
    // The origin is right-aligned together with its leading blanks, so a three-letter code fills
    // columns 13 to 15.
    linha(R(Brancos(3) + codigos.origem, 15) + Brancos(16) + t("Cidade") + Brancos(13) + codigos.destino  // 31
          + Brancos(11) + natureza);
    for (int i = 32; i <= 35; ++i) s.LinhaEmBranco();                                   // 32 to 35
    // The total weight fills two boxes of this line. Two three-letter codes and the slash make
    // seven characters, padded to 8.
    linha(Brancos(1) + L(d.doc.estoque ? NumeroSimples(d.doc.estoque->Real(QStringLiteral("Unidade"))) : NumeroSimples(0), 5)  // 36
          + Brancos(3) + L(doisDecimais(peso), 8) + Brancos(3) + L(doisDecimais(peso), 8) + Brancos(4)
          + L(codigos.origem + u'/' + codigos.destino, 8) + Brancos(10)
          + R(CampoEstoque(d.doc, QStringLiteral("PCadastro"), QStringLiteral("#,##0.00")), 6) + Brancos(5)
          + R(formato::FormatFloat(QStringLiteral("#,##0.00"), d.fretePesoCalculado), 6) + Brancos(10) + natureza);
    for (int i = 37; i <= 39; ++i) s.LinhaEmBranco();                                   // 37 to 39
    passo();                                                                            // 40
    normal();                                                                           // 41

    // The amounts block: a wide right-aligned column when the recipient
    // pays, a narrow one at the left for any other payer.
    const bool destinatario = t("FretePorConta") == u"Destinatário";
    // Either way the value ends in a fixed column, 65 or 1 + 9 = 10. The blanks that follow it
    // differ to make up for that, so change them together.
    auto col = [&](const QString& valor) { return destinatario ? R(valor, 65) : Brancos(1) + R(valor, 9); };
    auto colCampo = [&](const char* campo) { return col(Campo(v, QLatin1String(campo), QStringLiteral("R$ #,##0.00"))); };
    // The lines that print this text show a fixed zero and read nothing from the document.
    const QString zero = reais(0);
    const QString totalFrete = Campo(v, QStringLiteral("TotalFrete"), QStringLiteral("#,##0.00"));
    const QString simples = QStringLiteral("Documento emitido por ME ou EPP optante Pelo Simples Nacional");
    const QString credito = QStringLiteral("não gera direito a credito fiscal de ICMS, ISS e de IPI.");
    const QString recebida = QStringLiteral("Mercadoria recebida por:_______________________________ ");
    const QString aeroporto = t("Aeroporto");
    // After the 65-wide value the X stands in column 112 for "Não" and in 105 for anything else.
    // After the 10-wide value it stands in column 103 for "Sim" and in 123 for anything else. The
    // two branches test opposite words, which decides where an empty field lands.
    QString marcaAeroporto;
    if (destinatario) marcaAeroporto = Brancos(aeroporto == u"Não" ? 46 : 39) + QStringLiteral("X");
    else marcaAeroporto = Brancos(aeroporto == u"Sim" ? 92 : 112) + QStringLiteral("X");

    // 65 + 4 = 69 and 10 + 53 = 63 are the indents of the next line, so the two sentences start in
    // the same column.
    linha(col(formato::FormatFloat(QStringLiteral("R$ #,##0.00"), d.fretePesoCalculado))  // 1
          + Brancos(destinatario ? 4 : 53) + simples);
    linha(Brancos(destinatario ? 69 : 63) + credito);                                   // 2
    linha(col(zero) + (destinatario ? QString() : Brancos(53)) + recebida);             // 3
    s.LinhaEmBranco();                                                                  // 4
    linha(colCampo("AdValorem"));                                                       // 5
    s.LinhaEmBranco();                                                                  // 6
    linha(colCampo("SecCat"));                                                          // 7
    s.LinhaEmBranco();                                                                  // 8
    linha(colCampo("Pedagio") + marcaAeroporto);                                        // 9
    s.LinhaEmBranco();                                                                  // 10
    linha(col(zero));                                                                   // 11
    s.LinhaEmBranco();                                                                  // 12
    linha(colCampo("Despacho"));                                                        // 13
    s.LinhaEmBranco();                                                                  // 14
    linha(col(zero));                                                                   // 15
    s.LinhaEmBranco();                                                                  // 16
    linha(colCampo("Awb"));                                                             // 17
    linha(Brancos(109) + totalFrete);                                                   // 18
    // For the recipient 65 + 44 = 109 repeats the indent of the lines above and below. For other
    // payers 10 + 25 + 80 and 35 + 80 put both right edges in column 115.
    if (destinatario) {
        linha(col(zero) + Brancos(44) + totalFrete);                                    // 19
        linha(Brancos(109) + doisDecimais(0));                                          // 20
    } else {
        linha(col(zero) + Brancos(25) + R(totalFrete, 80));
        linha(Brancos(35) + R(doisDecimais(0), 80));
    }
    linha(colCampo("TotalFrete"));                                                      // 21
    s.LinhaEmBranco();                                                                  // 22
    const QString fantasia = e.Texto(QStringLiteral("Fantasia"));
    if (destinatario)                                                                   // 23
        linha(col(zero) + Brancos(13) + L(fantasia, 30) + Brancos(5) + t("CodigoIATA"));
    else
        linha(col(zero) + Brancos(57) + fantasia + Brancos(12) + t("CodigoIATA"));
    s.LinhaEmBranco();                                                                  // 24
    // This total and the base two lines further down stay 65 wide whoever pays, so they don't go
    // through col().
    const QString total = R(Campo(v, QStringLiteral("TotalFrete"), QStringLiteral("R$ #,##0.00")), 65);
    if (destinatario) {                                                                 // 25
        // The date as the field shows it: the time only when it is not midnight.
        const QDateTime emissao = v.Valor(QStringLiteral("Emissao")).toDateTime();
        QString quando = Data(emissao.date());
        if (emissao.isValid() && emissao.time() != QTime(0, 0)) quando += emissao.time().toString(QStringLiteral(" hh:mm:ss"));
        linha(total + Brancos(42) + quando);
    } else {
        // No time of day here, even when the field holds one.
        linha(total + Brancos(40) + Data(v.Data(QStringLiteral("Emissao"))));
    }
    s.LinhaEmBranco();                                                                  // 26
    linha(R(Campo(v, QStringLiteral("Base"), QStringLiteral("R$ #,##0.00")), 65));     // 27
    s.LinhaEmBranco();                                                                  // last
    return true;
}

}
