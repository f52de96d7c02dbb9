#!/bin/bash
# Estimates the recognizer's heavy-noise adaptation of the English acoustic model from scratch.
# Sentences (sentences.txt) are spoken by flite's awb and kal16 voices (not the voices the
# accuracy program listens to), each also played faster and slower by sox so that the voice's
# formants move as between speakers, mixed with pink, brown and white noise 5, 10 and 15 dB under
# them, and cleaned by the recognizer's own front end (speech_adaptation_features, which writes
# the decoder's cepstra). sphinxtrain's bw aligns them with the model and map_adapt moves the
# model's Gaussian means towards them.
#
#   tools/speech_adaptation/make_noise_adaptation.sh BUILD_DIR [OUT_DIR] [WORK_DIR]
#
# BUILD_DIR is a configured build of this tree. OUT_DIR defaults to the folder the library
# ships, native/speech_recognizer/noise_adaptation; it gets the adapted means ("noise_means")
# and the identity transform through which the library has the decoder reload them
# ("identity_mllr").
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$root/native/speech_recognizer/noise_adaptation}"
work="${3:-$(mktemp -d)}"
model=/usr/share/pocketsphinx/model/en-us/en-us
dict=/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict
trainer=/usr/lib/sphinxtrain
jobs=6
voices=(awb kal16)
speeds=(0.88 0.94 1.0 1.06 1.12 1.18)
noises=(pinknoise brownnoise whitenoise)
snrs=(5 10 15)

if ! command -v flite >/dev/null || ! command -v sox >/dev/null || [ ! -x "$trainer/bw" ] ||
   ! command -v pocketsphinx_mdef_convert >/dev/null || [ ! -f "$model/mdef" ]; then
  apt-get update
  apt-get install -y flite sox python3 sphinxtrain pocketsphinx pocketsphinx-en-us
fi
cmake --build "$build" --target speech_adaptation_features -j "$jobs"
features="$build/native/speech_recognizer/speech_adaptation_features"

mkdir -p "$work"/{spoken,streams,feats,acc}
cd "$work"
mapfile -t sentences < "$here/sentences.txt"
count=${#sentences[@]}

# Each voice's sentences at each speed, at the accuracy program's speech level (peaks at half
# of full scale).
speakers=()
for voice in "${voices[@]}"; do
  mkdir -p "spoken/$voice"
  for i in $(seq 0 $((count - 1))); do
    flite -voice "$voice" -t "${sentences[$i]}" -o "spoken/$voice/$i.wav"
  done
  for speed in "${speeds[@]}"; do
    speaker="${voice}_$speed"
    speakers+=("$speaker")
    mkdir -p "spoken/$speaker"
    for i in $(seq 0 $((count - 1))); do
      sox -R "spoken/$voice/$i.wav" -r 16000 -c 1 -b 16 -e signed-integer "spoken/$speaker/$i.raw" \
        speed "$speed" rate 16000 gain -n -6
    done
  done
done

# One stream per speaker, noise and ratio, each over its own stretch of sox's repeatable noise
# (from 1000 s on, past the stretches the accuracy program mixes), made in parallel.
make_stream() {
  local speaker="$1" noise="$2" snr="$3" index="$4" name="$1_$2_$3"
  local seconds offset
  seconds=$(python3 -c "import os;print(int(sum(os.path.getsize('spoken/$speaker/%d.raw'%i) for i in range($count))/32000+$count+10))")
  offset=$((1000 + 97 * index))
  sox -R -q -n -r 16000 -b 16 -c 1 -e signed-integer "streams/$name.noise.raw" \
    synth $((seconds + offset)) "$noise" vol 0.5 trim "$offset"
  python3 "$here/mix_streams.py" "spoken/$speaker" "$count" "streams/$name.noise.raw" "$snr" \
    "streams/$name.raw" "streams/$name.segments" "$name"
  rm "streams/$name.noise.raw"
  "$features" "$model" "streams/$name.raw" "streams/$name.segments" feats 2> /dev/null
  rm "streams/$name.raw"
}
: > fileids
: > transcription
index=0
for speaker in "${speakers[@]}"; do
  for noise in "${noises[@]}"; do
    for snr in "${snrs[@]}"; do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      make_stream "$speaker" "$noise" "$snr" "$index" &
      for i in $(seq 0 $((count - 1))); do
        echo "${speaker}_${noise}_${snr}_$i" >> fileids
        echo "<s> ${sentences[$i]} </s> (${speaker}_${noise}_${snr}_$i)" >> transcription
      done
      index=$((index + 1))
    done
  done
done
wait

# The trainer wants the model definition as text and the mixture weights as floats.
pocketsphinx_mdef_convert -text "$model/mdef" mdef.txt
python3 "$here/sendump_to_mixw.py" "$model/sendump" mixture_weights

# Counts, in parallel parts. The decoder's cepstral mean is that of the voice with a little of
# the quiet around it; the utterance's own mean is the trainer's nearest.
accumdirs=""
for part in $(seq 1 "$jobs"); do
  mkdir -p "acc/$part"
  accumdirs="$accumdirs${accumdirs:+,}acc/$part"
  "$trainer/bw" -moddeffn mdef.txt -ts2cbfn .ptm. -mixwfn mixture_weights \
    -meanfn "$model/means" -varfn "$model/variances" -tmatfn "$model/transition_matrices" \
    -dictfn "$dict" -fdictfn "$model/noisedict" -ctlfn fileids -lsnfn transcription \
    -cepdir feats -cepext mfc -accumdir "acc/$part" -part "$part" -npart "$jobs" \
    -feat 1s_c_d_dd -svspec 0-12/13-25/26-38 -ceplen 13 -cmn current -agc none -varnorm no \
    -meanreest yes -varreest yes -timing no > "acc/$part.log" 2>&1 &
done
wait
mkdir -p map
"$trainer/map_adapt" -moddeffn mdef.txt -ts2cbfn .ptm. -meanfn "$model/means" \
  -varfn "$model/variances" -mixwfn mixture_weights -tmatfn "$model/transition_matrices" \
  -accumdir "$accumdirs" -mapmeanfn map/means -mapvarfn map/variances \
  -mapmixwfn map/mixture_weights -maptmatfn map/transition_matrices > map_adapt.log 2>&1
mkdir -p "$out"
cp map/means "$out/noise_means"
python3 - "$out/identity_mllr" <<'IDENTITY'
import sys
lines = ["1", "3"]  # one class, three feature streams of 13 coefficients
for stream in range(3):
    lines.append("13")
    lines += [" ".join("1.0" if c == r else "0.0" for c in range(13)) for r in range(13)]
    lines.append(" ".join(["0.0"] * 13))  # no shift
    lines.append(" ".join(["1.0"] * 13))  # variances kept
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
IDENTITY
echo "wrote $out/noise_means and $out/identity_mllr (work in $work)"
