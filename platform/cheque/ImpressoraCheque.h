#pragma once
// The cheque printer: a device on a serial port that fills a cheque from
// six texts (bank, amount, payee, city, date "ddMMyyyy", message). Its
// library answers each call with an integer; the callers act on these:
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace textprint { class MapaPortas; }

namespace cheque {

inline constexpr int Sucesso = 1;
inline constexpr int ErroComunicacao = 0;
inline constexpr int ParametroInvalido = -2;
inline constexpr int BancoNaoEncontrado = -3;

// The value of [BDados] ImpressoraCheque that sends cheques to the device
// instead of a text printer port.
inline const QString NomeImpressoraCheque = QStringLiteral("Bematech");

class ImpressoraCheque {
public:
    virtual ~ImpressoraCheque() = default;
    // Opens the serial port; 1 when it is ready.
    virtual int IniciaPorta(const QString& porta) = 0;
    virtual int ImprimeCheque(const QString& banco, const QString& valor, const QString& nominal,
                              const QString& cidade, const QString& data, const QString& mensagem) = 0;
    virtual int FechaPorta() = 0;
};

// The local stand-in: the six texts as one line ("|" between them, CR LF)
// written to the port through the text-printer port map `portas`; answers 1,
// or 0 when the port cannot be opened or written.
class ImpressoraChequeLocal : public ImpressoraCheque {
public:
    explicit ImpressoraChequeLocal(const textprint::MapaPortas* portas) : m_portas(portas) {}
    ~ImpressoraChequeLocal() override;
    int IniciaPorta(const QString& porta) override;
    int ImprimeCheque(const QString& banco, const QString& valor, const QString& nominal, const QString& cidade,
                      const QString& data, const QString& mensagem) override;
    int FechaPorta() override;

private:
    const textprint::MapaPortas* m_portas;
    QString m_porta;
    bool m_aberta = false;
};

// A scripted printer for tests: records every call and answers what it is told.
class ImpressoraChequeGravada : public ImpressoraCheque {
public:
    int resultadoInicia = Sucesso;
    int resultadoImprime = Sucesso;
    QStringList chamadas;           // "IniciaPorta COM1", "ImprimeCheque 341|...", "FechaPorta"
    int IniciaPorta(const QString& porta) override;
    int ImprimeCheque(const QString& banco, const QString& valor, const QString& nominal, const QString& cidade,
                      const QString& data, const QString& mensagem) override;
    int FechaPorta() override;
};

// The printer the program uses: the local stand-in unless one was
// installed (tests install theirs).
using FabricaImpressoraCheque = std::function<std::unique_ptr<ImpressoraCheque>(const textprint::MapaPortas* portas)>;
void DefinirFabrica(FabricaImpressoraCheque fabrica);   // empty: back to the stand-in
std::unique_ptr<ImpressoraCheque> Criar(const textprint::MapaPortas* portas);

}
