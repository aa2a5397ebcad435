#pragma once
// "Carta de correção": the correction letter (event 110110) of the CT-e of
// a freight document, one element of the identification group with its new
// value. CartaCorrecaoCTe is the run (settings, certificate, batch counter,
// the local event file, the library's send, the log and the document's
// sequence); the dialog only collects the two texts.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPushButton;
namespace db { class Database; }

namespace fiscal {

inline const QString MensagemCartaForaDePE =
    QStringLiteral("Carta de correção não enviada: o envio está disponível somente para empresas de PE.");
inline const QString MensagemCampoInvalido = QStringLiteral("Campo alterado inválido.");
inline const QString MensagemValorVazio = QStringLiteral("Informe o valor alterado.");
inline const QString CondicoesUsoCCe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
    "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao "
    "de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor "
    "do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a "
    "correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;III - a "
    "data de emissao ou de saida.");

enum class DesfechoCartaCorrecao {
    Interrompido,    // refused before the send (texts, folder, library, settings, data)
    ForaDePE,        // the company is outside the state the send is available for
    Homologada,      // 135, the document's sequence raised
    SemRespostaWS,   // 1000 or more
    Rejeitada,
};

// The elements of the CT-e identification group a letter may name.
const QStringList& CamposIdeCTe();
// Why a letter may not correct `campo` although the group has it (the
// conditions of use the letter itself quotes: not the date of issue, not
// what identifies the taker, not what decides the tax, not a field of the
// access key nor the document's type or environment, which would make it
// another document); empty when it may.
QString RecusaCampoCCe(const QString& campo);

// The local record of the event, one line each, CR LF.
struct DadosArquivoCCe {
    QString chave;        // 44 digits
    QString cnpj;         // as stored; only its digits are written
    QString ambiente;     // tpAmb
    int sequencia = 1;
    QString dataHora;     // dhEvento
    QString campo;
    QString valor;
};
QByteArray ArquivoCartaCorrecao(const DadosArquivoCCe& d);

struct EntradaCartaCorrecao {
    db::Database* banco = nullptr;
    QString chave;                       // Vendas.Chave
    std::function<QDateTime()> relogio;  // empty: the machine's clock
};

class CartaCorrecaoCTe {
public:
    explicit CartaCorrecaoCTe(EntradaCartaCorrecao entrada) : m_e(std::move(entrada)) {}
    // Runs one letter; every message goes to the clerk through ui::.
    DesfechoCartaCorrecao Emitir(const QString& campo, const QString& valor);

private:
    DesfechoCartaCorrecao emitir(const QString& campo, const QString& valor);
    EntradaCartaCorrecao m_e;
};

class TFCTECartaCorrecao : public QDialog {
public:
    TFCTECartaCorrecao(EntradaCartaCorrecao entrada, QWidget* pai = nullptr);

    QLineEdit* ECampoAlterado = nullptr;
    QLineEdit* EValorAlterado = nullptr;
    QPushButton* BitBtn1 = nullptr;
    DesfechoCartaCorrecao Desfecho() const { return m_desfecho; }

    void BitBtn1Click();

private:
    CartaCorrecaoCTe m_carta;
    DesfechoCartaCorrecao m_desfecho = DesfechoCartaCorrecao::Interrompido;
};

}
